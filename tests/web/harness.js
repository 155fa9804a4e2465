// The page in headless Chromium: serves the built page with the project's own serve script, starts
// Debian's chromium through puppeteer-core (which downloads no browser), and ends both by their
// pids. Console errors and uncaught exceptions of the page are collected for every test.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (error) {
  throw new Error(`puppeteer-core is not installed: run "npm ci" in tests/web (scripts/test.sh does): ${error.message}`);
}

const root = path.resolve(__dirname, '../..');

// The built page the tests serve: TARNIVE_WEB_DIR, or build-web/ of the source tree.
function pageFolder() {
  return process.env.TARNIVE_WEB_DIR || path.join(root, 'build-web');
}

// The first of these programs found on PATH, or null.
function onPath(names) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) {
        return candidate;
      }
    }
  }
  return null;
}

function chromiumPath() {
  const found = process.env.TARNIVE_CHROMIUM || onPath(['chromium', 'chromium-browser']);
  if (!found) {
    throw new Error('no chromium on PATH; set TARNIVE_CHROMIUM to the browser');
  }
  return found;
}

// Starts scripts/serve-web.sh on a free port; resolves with its address and process.
function serve(pageDir) {
  return new Promise((resolve, reject) => {
    const server = spawn(path.join(root, 'scripts/serve-web.sh'), [pageDir], {
      env: { ...process.env, TARNIVE_WEB_PORT: '0' },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let output = '';
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const address = /http:\/\/127\.0\.0\.1:\d+\//.exec(output);
      if (address) {
        resolve({ server, address: address[0] });
      }
    });
    server.on('exit', (code) => reject(new Error(`serve-web.sh ended (${code}) before it served: ${output}`)));
  });
}

function endByPid(pid) {
  try {
    process.kill(pid, 'SIGTERM');
  } catch (error) {
    if (error.code !== 'ESRCH') {
      throw error;
    }
  }
}

// The browser's own home: HOME and the XDG folders in one temporary folder, with the profile
// beside them. Chromium keeps its crash reports in the config folder whatever the profile folder
// is, and reaches for the session bus: it gets neither the user's folders nor the caller's bus.
function privateHome() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnive-chromium-'));
  const folders = {
    XDG_CONFIG_HOME: '.config', XDG_DATA_HOME: '.local/share', XDG_STATE_HOME: '.local/state',
    XDG_CACHE_HOME: '.cache', XDG_RUNTIME_DIR: 'runtime',
  };
  const env = { ...process.env, HOME: home };
  for (const [name, folder] of Object.entries(folders)) {
    env[name] = path.join(home, folder);
    fs.mkdirSync(env[name], { recursive: true, mode: 0o700 });
  }
  for (const name of ['DBUS_SESSION_BUS_ADDRESS', 'DISPLAY', 'WAYLAND_DISPLAY', 'SESSION_MANAGER']) {
    delete env[name];
  }
  return { home, env, userDataDir: path.join(home, 'profile') };
}

// Ends a session: its browser, then the processes started beside it (the page's server, an X
// server) by their pids in the order given, then its private home.
async function endSession(browser, pids, home) {
  const browserPid = browser.process() && browser.process().pid;
  await browser.close().catch(() => {});
  if (browserPid) {
    endByPid(browserPid);
  }
  for (const pid of pids) {
    endByPid(pid);
  }
  // The crash handler may still be writing there as it ends.
  fs.rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
}

// browserArgs: a test's own switches (--disable-3d-apis for a browser without WebGL).
async function launch(browserArgs) {
  const { home, env, userDataDir } = privateHome();
  const args = [
    '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--force-color-profile=srgb', '--window-size=1920,1080',
  ];
  args.push(...browserArgs);
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, userDataDir, env, args, defaultViewport: null,
  });
  return { browser, home };
}

// One test's session: a server, a browser, a page of 1920x1080 CSS pixels at scale factor 1.
// options: pageDir, beforeLoad (a function run in the page before its scripts), browserArgs.
// The browser's first page at 1920x1080, with every console error and uncaught exception kept
// in `problems`, and the script to run before the page's own, if any.
async function firstPage(browser, options) {
  const page = (await browser.pages())[0] || (await browser.newPage());
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(`console error: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`uncaught exception: ${error.message}`));
  await page.setViewport({ width: 1920, height: 1080, deviceScaleFactor: 1 });
  if (options.beforeLoad) {
    await page.evaluateOnNewDocument(options.beforeLoad);
  }
  return { page, problems };
}

async function open(options = {}) {
  const pageDir = options.pageDir || pageFolder();
  if (!fs.existsSync(path.join(pageDir, 'tarnive.wasm'))) {
    throw new Error(`no page in ${pageDir}: build it with ./scripts/build-web.sh`);
  }
  const { server, address } = await serve(pageDir);
  const { browser, home } = await launch(options.browserArgs || []);
  const { page, problems } = await firstPage(browser, options);
  return {
    page, browser, problems, address,
    close: () => endSession(browser, [server.pid], home),
  };
}

// ---- looking at the page and acting on it as a person would

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls a function of the page until it gives a truthy value.
async function waitFor(page, what, fn, arg, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) {
      return value;
    }
    if (Date.now() > end) {
      throw new Error(`timed out waiting for ${what}`);
    }
    await sleep(20);
  }
}

// The one window, once it stands at the place want gives ({ x, y, width, height } in CSS pixels),
// and shown too where want.visible is true.
function windowAt(page, want) {
  return waitFor(page, `the window at ${JSON.stringify(want)}`, (expected) => {
    const all = document.querySelectorAll('canvas');
    if (all.length !== 1 || (expected.visible && all[0].style.visibility !== 'visible')) {
      return false;
    }
    const box = all[0].getBoundingClientRect();
    return box.left === expected.x && box.top === expected.y && box.width === expected.width &&
           box.height === expected.height;
  }, want);
}

// The run's end: the page's notice shown.
function waitForEnd(page) {
  return waitFor(page, 'the end', () => !document.getElementById('notice').hidden);
}

// The windows on the stage: each canvas's place and size, in CSS pixels.
function canvases(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('canvas')).map((canvas) => {
    const box = canvas.getBoundingClientRect();
    return {
      x: box.left, y: box.top, width: box.width, height: box.height,
      pixelWidth: canvas.width, pixelHeight: canvas.height,
      visible: getComputedStyle(canvas).visibility === 'visible',
      rendering: getComputedStyle(canvas).imageRendering,
    };
  }));
}

function openDialog(page) {
  return page.evaluate(() => {
    const box = document.getElementById('message-box');
    return box.open ? {
      number: box.dataset.number,
      caption: document.getElementById('message-box-caption').textContent,
      text: document.getElementById('message-box-text').textContent,
    } : null;
  });
}

function endedNotice(page) {
  return page.evaluate(() => {
    const notice = document.getElementById('notice');
    return notice.hidden ? null : notice.textContent.replace(/\s+/g, ' ').trim();
  });
}

// Holds a key long enough for the polling loop to see it (several frames), then lets it go.
async function holdKey(page, key, ms = 300) {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
}

module.exports = {
  open, root, pageFolder, onPath, sleep, waitFor, windowAt, waitForEnd, canvases, openDialog, endedNotice, holdKey,
  serve, endByPid, endSession, firstPage, privateHome,
};

// Firefox ESR (Debian's firefox-esr) headful on a private Xvfb, driven through puppeteer-core over
// WebDriver BiDi: headless Firefox has no WebGL here. The X server picks a free display number
// itself (-displayfd); the browser gets a private HOME and profile. Both are ended by their pids.
'use strict';

const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const puppeteer = require('puppeteer-core');
const { serve, endByPid, endSession, pageFolder, onPath, firstPage, privateHome } = require('./harness');

function firefoxPath() {
  return process.env.TARNIVE_FIREFOX || onPath(['firefox-esr']);
}

// A private X server on a display it finds free; resolves with its number and process.
function startX() {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', '-noreset'],
                         { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let output = '';
    let errors = '';
    server.stderr.on('data', (chunk) => { errors += chunk; });
    server.stdio[3].on('data', (chunk) => {
      output += chunk;
      if (/\n/.test(output)) {
        resolve({ server, display: `:${output.trim()}` });
      }
    });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it served: ${errors}`)));
  });
}

// One session: the server, the X server, Firefox on it with a page of 1920x1080 CSS pixels.
async function openFirefox(options = {}) {
  const { server, address } = await serve(pageFolder());
  const x = await startX();
  const { home, env, userDataDir: profile } = privateHome();
  fs.mkdirSync(profile);
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: firefoxPath(), headless: false, userDataDir: profile,
      defaultViewport: null, args: ['--width=1920', '--height=1200'],
      // No session bus at all: without one named, Firefox's D-Bus would start one of its own.
      env: { ...env, DISPLAY: x.display, MOZ_CRASHREPORTER_DISABLE: '1', DBUS_SESSION_BUS_ADDRESS: 'disabled:' },
      extraPrefsFirefox: { 'ui.prefersReducedMotion': 0, 'dom.screenwakelock.enabled': true },
    });
  } catch (error) {
    endByPid(x.server.pid);
    endByPid(server.pid);
    fs.rmSync(home, { recursive: true, force: true });
    throw error;
  }
  const { page, problems } = await firstPage(browser, options);
  return {
    page, browser, problems, address,
    close: () => endSession(browser, [x.server.pid, server.pid], home),
  };
}

function hasX() {
  try {
    execFileSync('sh', ['-c', 'command -v Xvfb'], { stdio: 'ignore' });
    return true;
  } catch (error) {
    return false;
  }
}

// Why the Firefox tests are left out here (Debian's firefox-esr or Xvfb is not installed), or false.
function firefoxMissing() {
  return !firefoxPath() ? 'firefox-esr is not installed' : !hasX() ? 'Xvfb is not installed' : false;
}

module.exports = { firefoxPath, firefoxMissing, openFirefox };

// The page against a bare page, in one run of headless Chromium: frames a second of the demo at
// scales 1, 3 and 5 (each pass waits for an animation frame) against a page that only presents a
// canvas of the same size each animation frame. Prints "web-vs-bare ratio at scale S: R", then
// the CPU the browser spends on the paced page, "web paced cores at scale S: C" through the way
// the page chose, and beside it "(pixels)" through the 2D canvas and "(gl)" through WebGL, and
// last the page's download size with gzip.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { open, sleep } = require('../../tests/web/harness');

const pageDir = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const spellMs = Number(process.env.TARNIVE_WEB_BENCH_MS || 1500);
const spells = 3;
const cpuSpellMs = Number(process.env.TARNIVE_WEB_CPU_MS || 3000);
const cpuSpells = 2;
const scaleKeys = { 1: 'F1', 3: 'F3', 5: 'F5' };

// Every animation frame the page's script receives, timed.
function countFrames() {
  const original = window.requestAnimationFrame.bind(window);
  window.tarniveFrames = [];
  window.requestAnimationFrame = (callback) => original((time) => {
    window.tarniveFrames.push(time);
    callback(time);
  });
}

// The best of a few spells of frames: the machine's other work only ever slows a page down.
async function framesPerSecond(page) {
  await sleep(500);  // the first frames of a new canvas are slower: not measured
  let best = 0;
  for (let spell = 0; spell < spells; spell += 1) {
    const [start, startTime] = await page.evaluate(() => [window.tarniveFrames.length, performance.now()]);
    await sleep(spellMs);
    const [end, endTime] = await page.evaluate(() => [window.tarniveFrames.length, performance.now()]);
    best = Math.max(best, ((end - start) * 1000) / (endTime - startTime));
  }
  return best;
}

// The demo at a scale, the way the address's query asks (none: the page's own choice).
async function showDemo(page, address, scale, query = '') {
  await page.goto(`${address}index.html${query}`);
  await page.waitForSelector('canvas');
  if (scale !== 3) {
    await page.keyboard.down(scaleKeys[scale]);
    await sleep(100);
    await page.keyboard.up(scaleKeys[scale]);
  }
  // The pointer over the window, as a person steering it.
  await page.mouse.move(1000, 500);
}

async function demoRate(page, address, scale) {
  await showDemo(page, address, scale);
  return framesPerSecond(page);
}

const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

// The CPU ticks of a process tree, from /proc: each process's own user and system time and its
// waited-for children's, so that a helper ending during a spell keeps what it spent.
function treeTicks(rootPid) {
  const parents = new Map();
  const ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) {
      continue;
    }
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch (error) {
      continue;  // ended since the listing
    }
    // The fields after the command's name, which may hold spaces and parentheses: state is [0].
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(name), Number(fields[1]));
    ticks.set(Number(name), Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]));
  }
  let total = 0;
  for (const [pid, own] of ticks) {
    let at = pid;
    while (at > 1 && at !== rootPid) {
      at = parents.get(at) || 0;
    }
    total += at === rootPid ? own : 0;
  }
  return total;
}

// The browser's CPU (all its processes) over wall time while the page runs paced, at the lowest of
// a few spells, and the frames a second of that spell.
async function pacedCores(page, browserPid) {
  await sleep(1000);  // the new canvas's first frames, and the page's load, not measured
  let best = null;
  for (let spell = 0; spell < cpuSpells; spell += 1) {
    const [startFrames, startTime] = await page.evaluate(() => [window.tarniveFrames.length, performance.now()]);
    const startTicks = treeTicks(browserPid);
    const startWall = process.hrtime.bigint();
    await sleep(cpuSpellMs);
    const endTicks = treeTicks(browserPid);
    const wallSeconds = Number(process.hrtime.bigint() - startWall) / 1e9;
    const [endFrames, endTime] = await page.evaluate(() => [window.tarniveFrames.length, performance.now()]);
    const cores = (endTicks - startTicks) / ticksPerSecond / wallSeconds;
    if (best === null || cores < best.cores) {
      best = { cores, rate: ((endFrames - startFrames) * 1000) / (endTime - startTime) };
    }
  }
  return best;
}

// How the page's window draws: '2d' or 'webgl'.
function drawsWith(page) {
  return page.evaluate(() => tarnivePresent.drawsWith(document.querySelector('canvas').dataset.window));
}

// The paced cores at each scale through the page's own way, the 2D canvas's and WebGL's.
async function pacedLines(session) {
  const ways = [['', ''], ['?present=pixels', ' (pixels)'], ['?present=gl', ' (gl)']];
  const browserPid = session.browser.process().pid;
  const lines = [];
  for (const scale of [1, 3, 5]) {
    for (const [query, label] of ways) {
      await showDemo(session.page, session.address, scale, query);
      const way = await drawsWith(session.page);
      const { cores, rate } = await pacedCores(session.page, browserPid);
      console.log(`scale ${scale}${label || ' (the page\'s own way)'}: through ${way}, ${cores.toFixed(3)} cores, ` +
                  `${rate.toFixed(1)} frames/s`);
      lines.push(`web paced cores at scale ${scale}${label}: ${cores.toFixed(2)}`);
    }
  }
  return lines;
}

async function bareRate(page, address, scale) {
  await page.goto(`${address}bare.html?scale=${scale}`);
  return framesPerSecond(page);
}

function gzipSizes() {
  const sizes = {};
  for (const name of ['index.html', 'tarnive.js', 'tarnive.wasm']) {
    sizes[name] = zlib.gzipSync(fs.readFileSync(path.join(pageDir, name)), { level: 9 }).length;
  }
  return sizes;
}

async function main() {
  // The built page and the bare page, served from one folder.
  const served = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnive-web-bench-'));
  for (const name of ['index.html', 'tarnive.js', 'tarnive.wasm']) {
    fs.copyFileSync(path.join(pageDir, name), path.join(served, name));
  }
  fs.copyFileSync(path.join(__dirname, 'bare.html'), path.join(served, 'bare.html'));
  const session = await open({ pageDir: served, beforeLoad: countFrames });
  try {
    const lines = [];
    for (const scale of [1, 3, 5]) {
      // Bare and demo in turn, twice, each at its best.
      let bare = 0;
      let demo = 0;
      for (let round = 0; round < 2; round += 1) {
        bare = Math.max(bare, await bareRate(session.page, session.address, scale));
        demo = Math.max(demo, await demoRate(session.page, session.address, scale));
      }
      console.log(`scale ${scale}: demo ${demo.toFixed(1)} frames/s, bare page ${bare.toFixed(1)} frames/s`);
      lines.push(`web-vs-bare ratio at scale ${scale}: ${(demo / bare).toFixed(3)}`);
    }
    lines.push(...await pacedLines(session));
    if (session.problems.length > 0) {
      throw new Error(`the page reported: ${session.problems.join('; ')}`);
    }
    const sizes = gzipSizes();
    const total = Object.values(sizes).reduce((sum, size) => sum + size, 0);
    lines.forEach((line) => console.log(line));
    console.log(`web page download size (gzip): ${total} bytes (index.html ${sizes['index.html']}, ` +
                `tarnive.js ${sizes['tarnive.js']}, tarnive.wasm ${sizes['tarnive.wasm']})`);
  } finally {
    await session.close();
    fs.rmSync(served, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`web benchmark: ${error.message}`);
  process.exit(1);
});

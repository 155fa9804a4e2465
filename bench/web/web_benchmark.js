// The page against a bare page, in one run of headless Chromium: frames a second of the demo at
// scales 1, 3 and 5 (each pass waits for an animation frame) against a page that only presents a
// canvas of the same size each animation frame. Prints "web-vs-bare ratio at scale S: R" and the
// page's download size with gzip.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { open, sleep } = require('../../tests/web/harness');

const pageDir = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const spellMs = Number(process.env.TARNIVE_WEB_BENCH_MS || 1500);
const spells = 3;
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

async function demoRate(page, address, scale) {
  await page.goto(`${address}index.html`);
  await page.waitForSelector('canvas');
  if (scale !== 3) {
    await page.keyboard.down(scaleKeys[scale]);
    await sleep(100);
    await page.keyboard.up(scaleKeys[scale]);
  }
  // The pointer over the window, as a person steering it.
  await page.mouse.move(1000, 500);
  return framesPerSecond(page);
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

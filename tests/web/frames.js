// The page's frames against the capture tool's, byte for byte, frame by frame, shared by the
// browsers that run it: the page's animation frames are handed out one at a time by the test (its
// requestAnimationFrame is replaced before the page loads), so that each pass of the page can be
// matched with the same pass of the capture tool.
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { waitFor, sleep } = require('./harness');

const capture = process.env.TARNIVE_CAPTURE;
const frameBytes = 320 * 240 * 3;
const passes = 330;

// Runs in the page before its own scripts: frames on request, pixels kept for reading back.
function stepFramesByHand() {
  const waiting = [];
  window.requestAnimationFrame = (callback) => { waiting.push(callback); return waiting.length; };
  window.tarniveTest = {
    pointer: null,
    keys: {},
    waiting: () => waiting.length,
    step: () => { waiting.shift()(performance.now()); },
    // The frame as the program's buffer holds it: each zoom × zoom block of the canvas must be one
    // colour; its colours, rows bottom first as GL reads them, and a digest.
    async frame() {
      const canvas = document.querySelector('canvas');
      const width = canvas.width;
      const height = canvas.height;
      const zoom = width / 320;
      let pixels = new Uint8Array(width * height * 4);
      if (tarnivePresent.drawsWith(canvas.dataset.window) === 'webgl') {
        const gl = canvas.getContext('webgl');
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      } else {
        // A 2D canvas: its rows top first, turned bottom first as GL reads them.
        const top = canvas.getContext('2d').getImageData(0, 0, width, height).data;
        for (let row = 0; row < height; row += 1) {
          pixels.set(top.subarray((height - 1 - row) * width * 4, (height - row) * width * 4), row * width * 4);
        }
      }
      const frame = new Uint8Array(320 * 240 * 3);
      let unevenBlocks = 0;
      for (let row = 0; row < 240; row += 1) {
        for (let column = 0; column < 320; column += 1) {
          const first = ((row * zoom) * width + column * zoom) * 4;
          for (let y = 0; y < zoom; y += 1) {
            for (let x = 0; x < zoom; x += 1) {
              const at = (((row * zoom) + y) * width + column * zoom + x) * 4;
              if (pixels[at] !== pixels[first] || pixels[at + 1] !== pixels[first + 1] || pixels[at + 2] !== pixels[first + 2]) {
                unevenBlocks += 1;
              }
            }
          }
          frame.set(pixels.subarray(first, first + 3), (row * 320 + column) * 3);
        }
      }
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', frame));
      const box = canvas.getBoundingClientRect();
      return {
        digest: Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join(''),
        unevenBlocks, zoom, drawsWith: tarnivePresent.drawsWith(canvas.dataset.window), x: box.left, y: box.top, width: box.width, height: box.height,
        // The whole frame only when asked, to tell what differs.
        bytes: window.tarniveTest.wantBytes ? Array.from(frame) : null,
      };
    },
  };
  const original = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, attributes) {
    return original.call(this, type, Object.assign({}, attributes, { preserveDrawingBuffer: true }));
  };
  window.addEventListener('pointermove', (event) => { window.tarniveTest.pointer = [event.clientX, event.clientY]; }, true);
  window.addEventListener('keydown', (event) => { window.tarniveTest.keys[event.key] = true; }, true);
  window.addEventListener('keyup', (event) => { window.tarniveTest.keys[event.key] = false; }, true);
}

// The window keys of the capture tool's passes, each held in one pass: F1 and F5 rebuild at
// scale 1 and 5, F3 back to 3, M moves the window to the pointer. A pass takes in the keys the
// program tests after its swap; on the page those tests run when the next frame is handed out, so
// a key of pass P is held while the page's frame P + 1 is.
const keysAt = { 90: 'F1', 170: 'F5', 250: 'F3', 290: 'm' };
const captureKeyNames = { F1: 'F1', F5: 'F5', F3: 'F3', m: 'M' };
const movePass = 290;
const screenshotPasses = [60, 140];

// The pointer of each pass: the window's corners and edges, outside it on every side, the
// viewport's corners, and a walk over the whole viewport. Pass 1 keeps the viewport's centre. The
// pass after M keeps M's pointer: on the page, M's move and that pass's pointer reading share a frame.
function pointerOf(pass) {
  const fixed = [[480, 180], [1439, 899], [480, 899], [1439, 180], [0, 0], [1919, 1079], [100, 540], [1800, 540],
                 [960, 20], [960, 1060], [960, 540], [479, 179], [1440, 900]];
  if (pass - 2 < fixed.length) {
    return fixed[pass - 2];
  }
  if (pass === movePass + 1) {
    return pointerOf(movePass);
  }
  return [(pass * 137) % 1920, (pass * 89) % 1080];
}

function captureFrames() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnive-frames-'));
  const framesPath = path.join(dir, 'frames.raw');
  const args = ['--passes', String(passes), '--frames', framesPath];
  for (let pass = 2; pass <= passes; pass += 1) {
    args.push('--pointer', `${pointerOf(pass).join(',')}@${pass}`);
  }
  for (const [pass, key] of Object.entries(keysAt)) {
    args.push('--key', `${captureKeyNames[key]}@${pass}`);
  }
  const run = spawnSync(capture, args, { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  const frames = fs.readFileSync(framesPath);
  fs.rmSync(dir, { recursive: true, force: true });
  assert.equal(frames.length, passes * frameBytes, 'one frame a pass');
  return frames;
}

// What the page shows of the canvas, as a screenshot of the viewport: decoded in the page, each
// zoom block checked and taken as one pixel, like a frame read back from the canvas.
async function screenshotDigest(page, shown) {
  const png = await page.screenshot({
    encoding: 'base64', clip: { x: shown.x, y: shown.y, width: shown.width, height: shown.height },
  });
  return page.evaluate(async (data, zoom) => {
    const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const frame = new Uint8Array(320 * 240 * 3);
    let unevenBlocks = 0;
    for (let row = 0; row < 240; row += 1) {
      for (let column = 0; column < 320; column += 1) {
        // Screenshot rows run top first; the frame's rows bottom first.
        const first = (((239 - row) * zoom) * bitmap.width + column * zoom) * 4;
        for (let y = 0; y < zoom; y += 1) {
          for (let x = 0; x < zoom; x += 1) {
            const at = first + (y * bitmap.width + x) * 4;
            unevenBlocks += pixels[at] !== pixels[first] || pixels[at + 1] !== pixels[first + 1] ||
                            pixels[at + 2] !== pixels[first + 2] ? 1 : 0;
          }
        }
        frame.set(pixels.subarray(first, first + 3), (row * 320 + column) * 3);
      }
    }
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', frame));
    return { digest: Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join(''), unevenBlocks };
  }, png, shown.zoom);
}

function differingPixels(expected, actual) {
  let count = 0;
  for (let at = 0; at < frameBytes; at += 3) {
    if (expected[at] !== actual[at] || expected[at + 1] !== actual[at + 1] || expected[at + 2] !== actual[at + 2]) {
      count += 1;
    }
  }
  return count;
}

// One browser's run of all passes: openSession(options) opens the browser's page; way is how the
// page must draw ('webgl' or '2d'); query is the page address's (as '?present=gl'), if any.
async function checkFrames(openSession, way, query = '') {
  assert.ok(capture, 'TARNIVE_CAPTURE names the capture tool');
  const frames = captureFrames();
  const session = await openSession({ beforeLoad: stepFramesByHand });
  const { page } = session;
  try {
    await page.goto(`${session.address}index.html${query}`);
    // Pass 1 runs as the page starts, then the program waits for a frame.
    await waitFor(page, 'the first pass', () => window.tarniveTest && window.tarniveTest.waiting() === 1);
    const zooms = new Set();
    for (let pass = 1; pass <= passes; pass += 1) {
      if (pass > 1) {
        const [x, y] = pointerOf(pass);
        await page.mouse.move(x, y);
        await waitFor(page, `the pointer at ${x},${y}`, (want) => {
          const seen = window.tarniveTest.pointer;
          return seen && seen[0] === want[0] && seen[1] === want[1];
        }, [x, y]);
        const key = keysAt[pass - 1];
        if (key) {
          await page.keyboard.down(key);
          await waitFor(page, `${key} down`, (name) => window.tarniveTest.keys[name], key);
        }
        await page.evaluate(() => window.tarniveTest.step());
        if (key) {
          await page.keyboard.up(key);
          await waitFor(page, `${key} up`, (name) => !window.tarniveTest.keys[name], key);
        }
        assert.equal(await page.evaluate(() => window.tarniveTest.waiting()), 1, `pass ${pass} ended in a swap`);
      }
      const shown = await page.evaluate(() => window.tarniveTest.frame());
      assert.equal(shown.drawsWith, way, `pass ${pass} draws through ${way}`);
      zooms.add(shown.zoom);
      const expected = frames.subarray((pass - 1) * frameBytes, pass * frameBytes);
      const expectedDigest = crypto.createHash('sha256').update(expected).digest('hex');
      if (shown.digest !== expectedDigest || shown.unevenBlocks !== 0) {
        const full = await page.evaluate(async () => {
          window.tarniveTest.wantBytes = true;
          return (await window.tarniveTest.frame()).bytes;
        });
        assert.fail(`pass ${pass} at zoom ${shown.zoom}: ${differingPixels(expected, full)} pixels differ, ` +
                    `${shown.unevenBlocks} canvas pixels break their zoom block`);
      }
      // What a person sees, through the compositor, at each scale the window has wholly on screen.
      // The browser composites the canvas on its own time: on a loaded machine a screenshot may
      // still hold the previous frame for a moment, so it is taken again until the frame is in.
      if (screenshotPasses.includes(pass)) {
        let seen = await screenshotDigest(page, shown);
        for (let retry = 0; retry < 20 && seen.digest !== expectedDigest; retry += 1) {
          await sleep(100);
          seen = await screenshotDigest(page, shown);
        }
        assert.deepEqual(seen, { digest: expectedDigest, unevenBlocks: 0 }, `the screenshot of pass ${pass}`);
      }
      if (pass === movePass + 1) {
        assert.deepEqual([shown.x, shown.y], pointerOf(movePass), 'M moved the window to the pointer');
      }
    }
    assert.deepEqual([...zooms].sort(), [1, 3, 5]);
    assert.equal(await page.evaluate(() => document.getElementById('message-box').dataset.number), undefined,
                 'no box was shown');
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
}

module.exports = { checkFrames, passes, stepFramesByHand, differingPixels, frameBytes };

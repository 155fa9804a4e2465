// Failures injected through the page address (index.html?fail=OP[@K], repeatable): every message
// box shows as a dialog, and the page's sequence of boxes equals the one the capture tool prints
// for the same failures and the same keys. The boxes are dismissed by Enter and by OK in turn.
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const test = require('node:test');
const { open, sleep, openDialog, endedNotice, waitFor } = require('./harness');

const capture = process.env.TARNIVE_CAPTURE;

// Each case: the failures, and a window key held in the first pass of the run (before Escape).
const cases = [
  // opening at start-up
  { fail: ['RegisterClassA'] },
  { fail: ['CreateWindowExA'] },
  { fail: ['GetDC'] },
  { fail: ['ChoosePixelFormat'] },
  { fail: ['SetPixelFormat'] },
  { fail: ['wglCreateContext'] },
  { fail: ['wglMakeCurrent'] },
  // closing at the end
  { fail: ['wglMakeCurrent@2'] },
  { fail: ['wglDeleteContext'] },
  { fail: ['ReleaseDC'] },
  { fail: ['DestroyWindow'] },
  { fail: ['UnregisterClassA'] },
  // several at once
  { fail: ['wglCreateContext', 'UnregisterClassA@2'] },
  { fail: ['wglMakeCurrent@2', 'wglDeleteContext', 'ReleaseDC', 'DestroyWindow', 'UnregisterClassA'] },
  // a rebuild by an F key
  { fail: ['CreateWindowExA@2'], key: 'F1' },
  { fail: ['UnregisterClassA'], key: 'F5' },
  { fail: ['SetPixelFormat@2', 'DestroyWindow@2'], key: 'F2' },
  { fail: ['RegisterClassA@2'], key: 'F1' },
  { fail: ['GetDC@2', 'ReleaseDC@1'], key: 'F4' },
  { fail: ['wglMakeCurrent@3', 'wglDeleteContext@2'], key: 'F3' },
  { fail: ['ChoosePixelFormat@2', 'wglCreateContext@3'], key: 'F5' },
  // failures the program does not report
  { fail: ['GetCursorPos@2'] },
  { fail: ['SwapBuffers'] },
  { fail: ['LoadIconA', 'LoadCursorA', 'GetModuleHandleA@2'] },
];

function expectedBoxes(testCase) {
  const args = [];
  for (const failure of testCase.fail) {
    args.push('--fail', failure);
  }
  if (testCase.key) {
    args.push('--key', `${testCase.key}@1`);
  }
  args.push('--passes', '2');
  const run = spawnSync(capture, args, { encoding: 'utf8' });
  assert.equal(run.status, 0, `tarnive-capture ${args.join(' ')}: ${run.stderr}`);
  return run.stdout.split('\n').filter((line) => line !== '');
}

// Runs the page until it says that the demo has ended, dismissing every box and recording it.
async function pageBoxes(page, address, testCase) {
  const query = testCase.fail.map((failure) => `fail=${encodeURIComponent(failure)}`)
    .concat(testCase.present ? [`present=${testCase.present}`] : []).join('&');
  await page.goto(`${address}index.html?${query}`);
  const boxes = [];
  const steps = testCase.key ? [testCase.key, 'Escape'] : ['Escape'];
  let held = null;
  let quietSince = Date.now();
  // The program has started once it has shown a box or its window.
  let started = false;
  for (;;) {
    const box = await openDialog(page);
    if (box) {
      started = true;
      boxes.push(`${box.caption}: ${box.text}`);
      // A window key is let go while its first box is up, so that it acts in one pass only.
      if (held && held !== 'Escape') {
        await page.keyboard.up(held);
        held = null;
      }
      if (boxes.length % 2 === 1) {
        await page.keyboard.press('Enter');
      } else {
        await page.click('#message-box button');
      }
      // The next box may follow at once, in the same dialog.
      await waitFor(page, 'the box to be dismissed', (number) => {
        const dialog = document.getElementById('message-box');
        return !dialog.open || dialog.dataset.number !== number;
      }, box.number);
      quietSince = Date.now();
      continue;
    }
    if (await endedNotice(page)) {
      break;
    }
    if (!started) {
      started = await page.evaluate(() => Array.from(document.querySelectorAll('canvas'))
        .some((canvas) => canvas.style.visibility === 'visible'));
      quietSince = Date.now();
    }
    // Once the run has gone on for a few frames with no box, the next key.
    if (started && held === null && steps.length > 0 && Date.now() - quietSince > 150) {
      held = steps.shift();
      await page.keyboard.down(held);
      quietSince = Date.now();
    }
    if (held !== null && held !== 'Escape' && Date.now() - quietSince > 150) {
      await page.keyboard.up(held);
      held = null;
      quietSince = Date.now();
    }
    await sleep(15);
  }
  if (held) {
    await page.keyboard.up(held);
  }
  return boxes;
}

test('every injected failure shows the capture tool\'s sequence of boxes', async (t) => {
  assert.ok(capture, 'TARNIVE_CAPTURE names the capture tool');
  const session = await open();
  const { page } = session;
  try {
    for (const testCase of cases) {
      const name = testCase.fail.join(' ') + (testCase.key ? ` with ${testCase.key}` : '');
      await t.test(name, async () => {
        const expected = expectedBoxes(testCase);
        const shown = await pageBoxes(page, session.address, testCase);
        assert.deepEqual(shown, expected);
        assert.equal(await page.evaluate(() => document.querySelectorAll('canvas').length), 0, 'no canvas remains');
      });
    }
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

// A browser that gives a canvas no context of either kind: the program's context is refused as an
// injected failure refuses it, whichever way the page takes first.
test('with no canvas context at all, the boxes are those of a failed wglCreateContext, either way', async (t) => {
  assert.ok(capture, 'TARNIVE_CAPTURE names the capture tool');
  const session = await open({ beforeLoad: () => { HTMLCanvasElement.prototype.getContext = () => null; } });
  const { page } = session;
  try {
    const expected = expectedBoxes({ fail: ['wglCreateContext'] });
    for (const present of ['', 'gl', 'pixels']) {
      await t.test(present ? `present=${present}` : "the page's own choice", async () => {
        assert.deepEqual(await pageBoxes(page, session.address, { fail: [], present }), expected);
        assert.equal(await page.evaluate(() => document.querySelectorAll('canvas').length), 0, 'no canvas remains');
      });
    }
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

test('a failure that does not exist is said on the page, and the demo does not start', async () => {
  const session = await open();
  const { page } = session;
  try {
    await page.goto(`${session.address}index.html?fail=NoSuchCall@2`);
    const notice = await waitFor(page, 'the notice', () => {
      const element = document.getElementById('notice');
      return !element.hidden && element.textContent;
    });
    assert.match(notice, /fail=NoSuchCall@2/);
    assert.match(notice, /these operations: GetModuleHandleA, .*, SwapBuffers, gl\./, 'the operations that exist');
    assert.equal(await page.evaluate(() => document.querySelectorAll('canvas').length), 0);
    assert.deepEqual(session.problems.filter((line) => !/NoSuchCall/.test(line)), []);
  } finally {
    await session.close();
  }
});

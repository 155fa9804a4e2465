// The window on the page: one canvas, centred, crisp; the F keys rebuild it at their sizes and
// places without reloading the page; M moves it to the pointer and shows the pointer.
'use strict';

const assert = require('node:assert/strict');
const test = require('node:test');
const { open, canvases, holdKey, windowAt: placedAt } = require('./harness');

function place(window) {
  return { x: window.x, y: window.y, width: window.width, height: window.height };
}

// The one visible window, once it stands at the expected place.
async function windowAt(page, expected) {
  await placedAt(page, expected);
  const windows = await canvases(page);
  assert.equal(windows.length, 1, 'one canvas is the window');
  return windows[0];
}

test('one canvas, centred, F1-F5 sizes and places without a reload, M moves it to the pointer', async () => {
  const session = await open();
  const { page, browser } = session;
  try {
    await page.goto(`${session.address}index.html`);
    await page.evaluate(() => { window.tarniveLoadMark = 'first load'; });

    const first = await windowAt(page, { x: 480, y: 180, width: 960, height: 720 });
    assert.deepEqual({ w: first.pixelWidth, h: first.pixelHeight, visible: first.visible }, { w: 960, h: 720, visible: true });
    assert.equal(first.rendering, 'pixelated');
    assert.equal(await page.evaluate(() => document.documentElement.style.cursor), 'none', 'the pointer is hidden');

    const scales = [
      ['F1', { x: 800, y: 420, width: 320, height: 240 }],
      ['F5', { x: 160, y: -60, width: 1600, height: 1200 }],
      ['F2', { x: 640, y: 300, width: 640, height: 480 }],
      ['F4', { x: 320, y: 60, width: 1280, height: 960 }],
      ['F3', { x: 480, y: 180, width: 960, height: 720 }],
    ];
    for (const [key, expected] of scales) {
      await holdKey(page, key);
      const window = await windowAt(page, expected);
      assert.deepEqual({ w: window.pixelWidth, h: window.pixelHeight }, { w: expected.width, h: expected.height }, key);
    }
    assert.equal(await page.evaluate(() => window.tarniveLoadMark), 'first load', 'F5 did not reload the page');
    assert.equal((await browser.pages()).length, 1, 'F1 opened no help page');

    await page.mouse.move(100, 50);
    await holdKey(page, 'm');
    assert.deepEqual(place(await windowAt(page, { x: 100, y: 50, width: 960, height: 720 })),
                     { x: 100, y: 50, width: 960, height: 720 });
    assert.notEqual(await page.evaluate(() => document.documentElement.style.cursor), 'none', 'M shows the pointer');

    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

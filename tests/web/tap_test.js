// Instant taps on the page: a key or mouse button pressed and released in one go (both events in
// the same task, so that no frame can come between them, as a touchpad's tap-to-click and a quick
// key tap often arrive) still counts as down once. So a tap of Escape or either button ends the
// run, and a tap of F1 rebuilds the window exactly once.
'use strict';

const assert = require('node:assert/strict');
const test = require('node:test');
const { open, waitFor, windowAt, endedNotice, sleep } = require('./harness');

// Dispatched on the page itself, press and release together.
function tapKey(page, key) {
  return page.evaluate((name) => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key: name, code: name, bubbles: true, cancelable: true }));
    window.dispatchEvent(new KeyboardEvent('keyup', { key: name, code: name, bubbles: true, cancelable: true }));
  }, key);
}

function tapButton(page, button, x, y) {
  return page.evaluate((which, at) => {
    const common = { pointerType: 'mouse', pointerId: 1, isPrimary: true, clientX: at[0], clientY: at[1], bubbles: true };
    window.dispatchEvent(new PointerEvent('pointerdown', { ...common, button: which, buttons: which === 0 ? 1 : 2 }));
    window.dispatchEvent(new PointerEvent('pointerup', { ...common, button: which, buttons: 0 }));
  }, button, [x, y]);
}

const taps = [
  ['Escape', (page) => tapKey(page, 'Escape')],
  ['the left button', (page) => tapButton(page, 0, 700, 400)],
  ['the right button', (page) => tapButton(page, 2, 1500, 100)],
];

test('instant taps', async (t) => {
  const session = await open();
  const { page } = session;
  try {
    for (const [name, tap] of taps) {
      await t.test(`a tap of ${name} ends the run`, async () => {
        await page.goto(`${session.address}index.html`);
        await windowAt(page, { x: 480, y: 180, width: 960, height: 720 });
        await tap(page);
        const notice = await waitFor(page, 'the ended notice', () => {
          const element = document.getElementById('notice');
          return !element.hidden && element.textContent;
        });
        assert.match(notice, /demo has ended/);
      });
    }

    await t.test('a tap of F1 rebuilds the window once', async () => {
      await page.goto(`${session.address}index.html`);
      await windowAt(page, { x: 480, y: 180, width: 960, height: 720 });
      await page.evaluate(() => {
        window.tarniveCanvasesAdded = 0;
        new MutationObserver((changes) => {
          for (const change of changes) {
            window.tarniveCanvasesAdded += [...change.addedNodes].filter((node) => node.tagName === 'CANVAS').length;
          }
        }).observe(document.body, { childList: true, subtree: true });
      });
      await tapKey(page, 'F1');
      await windowAt(page, { x: 800, y: 420, width: 320, height: 240 });
      // Some thirty frames later, still the one rebuild.
      await sleep(500);
      assert.equal(await page.evaluate(() => window.tarniveCanvasesAdded), 1);
      assert.equal(await endedNotice(page), null, 'the demo runs on');
    });
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

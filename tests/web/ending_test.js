// Ending the run: Escape or either mouse button ends it; then no canvas remains, and the page
// says that the demo has ended and how to start it again.
'use strict';

const assert = require('node:assert/strict');
const test = require('node:test');
const { open, waitFor, endedNotice, sleep } = require('./harness');

// What ends the run, and how it is let go afterwards.
const endings = [
  ['Escape', (page) => page.keyboard.down('Escape'), (page) => page.keyboard.up('Escape')],
  ['the left button', async (page) => { await page.mouse.move(700, 400); await page.mouse.down({ button: 'left' }); },
   (page) => page.mouse.up({ button: 'left' })],
  ['the right button', async (page) => { await page.mouse.move(1500, 100); await page.mouse.down({ button: 'right' }); },
   (page) => page.mouse.up({ button: 'right' })],
];

// Whether a key's default action (the browser's own) would go ahead: a key event that nothing
// prevents. Sent on the page itself, since headless Chromium runs no browser shortcuts.
function browserMayAct(page, key) {
  return page.evaluate((name) => {
    const allowed = window.dispatchEvent(new KeyboardEvent('keydown', { key: name, code: name, cancelable: true }));
    window.dispatchEvent(new KeyboardEvent('keyup', { key: name, code: name, cancelable: true }));
    return allowed;
  }, key);
}

test('Escape and either mouse button end the run, and the page says so', async (t) => {
  const session = await open();
  const { page } = session;
  try {
    for (const [name, end, letGo] of endings) {
      await t.test(name, async () => {
        await page.goto(`${session.address}index.html`);
        await waitFor(page, 'the window', () => document.querySelectorAll('canvas').length === 1);
        await sleep(200);
        assert.equal(await endedNotice(page), null, 'the demo runs');
        assert.equal(await browserMayAct(page, 'F5'), false, 'F5 does not reload while the demo runs');
        await end(page);
        const notice = await waitFor(page, 'the ended notice', () => {
          const element = document.getElementById('notice');
          return !element.hidden && element.textContent;
        });
        assert.match(notice, /demo has ended/);
        assert.match(notice, /Reload the page/);
        assert.equal(await page.evaluate(() => document.querySelectorAll('canvas').length), 0, 'no canvas remains');
        assert.equal(await page.evaluate(() => document.getElementById('notice-restart').hidden), false);
        await letGo(page);
        // The browser's own actions for the demo's keys are back (F5 reloads again).
        assert.equal(await browserMayAct(page, 'F5'), true, 'F5 is the browser\'s once the demo has ended');
      });
    }
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

// Input on the page: a touch moves the pointer and is no button; keys held when the page loses
// the focus or is hidden are released, so that none sticks; the screen is kept awake while the
// window lives.
'use strict';

const assert = require('node:assert/strict');
const test = require('node:test');
const { open, waitFor, waitForEnd, canvases, endedNotice, sleep } = require('./harness');

function windowAt(page, x, y) {
  return waitFor(page, `the window at ${x},${y}`, (want) => {
    const canvas = document.querySelector('canvas');
    const box = canvas && canvas.getBoundingClientRect();
    return box && box.left === want[0] && box.top === want[1];
  }, [x, y]);
}

// M held: the window follows the pointer while the page believes M is down.
async function placeAfterMoving(page, x, y) {
  await page.mouse.move(x, y);
  await sleep(250);
  const [window] = await canvases(page);
  return [window.x, window.y];
}

test('touch, focus and visibility, wake lock', async (t) => {
  const session = await open();
  const { page, browser } = session;
  try {
    await page.goto(`${session.address}index.html`);
    await windowAt(page, 480, 180);
    await waitFor(page, 'the wake lock', () => tarniveWakeLock.held());

    await t.test('letters follow the keyboard layout: M where an AZERTY keyboard has it', async () => {
      const client = await page.createCDPSession();
      const press = async (key, ms) => {
        await client.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
        await sleep(ms);
        await client.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
      };
      // The comma key stands where other layouts have M: it is no M.
      await page.mouse.move(260, 160);
      await press({ key: ',', code: 'KeyM', text: ',' }, 250);
      assert.deepEqual(await placeAfterMoving(page, 260, 160), [480, 180], 'the comma key moved nothing');
      // The M key of that layout, held, moves the window.
      await client.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'm', code: 'Semicolon', text: 'm' });
      await windowAt(page, 260, 160);
      await client.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'm', code: 'Semicolon', text: 'm' });
      await client.detach();
    });

    await t.test('keys are released when the page loses the focus', async () => {
      await page.keyboard.down('m');
      assert.deepEqual(await placeAfterMoving(page, 300, 200), [300, 200], 'M held moves the window');
      await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
      assert.deepEqual(await placeAfterMoving(page, 700, 500), [300, 200], 'M no longer counts');
      await page.keyboard.up('m');
    });

    await t.test('keys are released when the page is hidden', async () => {
      await page.keyboard.down('m');
      assert.deepEqual(await placeAfterMoving(page, 400, 250), [400, 250]);
      const other = await browser.newPage();
      await other.bringToFront();
      await waitFor(page, 'the page hidden', () => document.visibilityState === 'hidden');
      await other.close();
      await page.bringToFront();
      await waitFor(page, 'the page shown', () => document.visibilityState === 'visible');
      assert.deepEqual(await placeAfterMoving(page, 800, 600), [400, 250], 'M no longer counts');
      await page.keyboard.up('m');
      await waitFor(page, 'the wake lock again once shown', () => tarniveWakeLock.held());
    });

    // Last but the wake lock: the first touch brings the touch keys, which take a strip of the viewport.
    await t.test('a touch moves the pointer and is no button', async () => {
      await page.touchscreen.tap(200, 100);
      await sleep(200);
      assert.equal(await endedNotice(page), null, 'a touch does not end the run');
      assert.equal(await page.evaluate(() => tarniveTouchKeys.shown()), true, 'the first touch shows the touch keys');
      // The stage is smaller now: a touch on it, and M takes the window's corner there.
      const stage = await page.evaluate(() => document.getElementById('stage').getBoundingClientRect().toJSON());
      const [x, y] = [Math.round(stage.left + 200), Math.round(stage.top + 100)];
      await page.touchscreen.tap(x, y);
      await sleep(200);
      assert.equal(await endedNotice(page), null, 'a touch does not end the run');
      await page.keyboard.down('m');
      await waitFor(page, 'the window at the touch', (want) => {
        const box = document.querySelector('canvas').getBoundingClientRect();
        return Math.abs(box.left - want[0]) <= 1 && Math.abs(box.top - want[1]) <= 1;
      }, [x, y]);
      await page.keyboard.up('m');
    });

    await t.test('the wake lock goes with the window', async () => {
      await page.keyboard.down('Escape');
      await waitForEnd(page);
      await page.keyboard.up('Escape');
      assert.equal(await page.evaluate(() => tarniveWakeLock.held()), false);
    });
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

// The whole screen in view: the screen is the viewport at start, never smaller than the start
// window; the stage that holds it is scaled down and centred to fit the viewport now, on a phone in
// either orientation, and through a resize during the run. Touch keys stand beside the stage, and
// a tap on one is that key.
'use strict';

const assert = require('node:assert/strict');
const test = require('node:test');
const { open, waitFor, waitForEnd, canvases, endedNotice } = require('./harness');

// The window, the touch keys and the viewport as the page lays them out now.
function layout(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('canvas');
    const box = (element) => {
      const rect = element.getBoundingClientRect();
      return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom, width: rect.width, height: rect.height };
    };
    const keys = document.getElementById('keys');
    return {
      viewport: [document.documentElement.clientWidth, document.documentElement.clientHeight],
      screen: [tarniveStage.viewportWidth(), tarniveStage.viewportHeight()],
      window: canvas ? box(canvas) : null,
      keysShown: !keys.hidden,
      buttons: Array.from(keys.querySelectorAll('button[data-key]'), (button) => ({ key: button.dataset.key, ...box(button) })),
      ratio: window.devicePixelRatio,
    };
  });
}

function inside(inner, outer, what) {
  assert.ok(inner.left >= 0 && inner.top >= 0 && inner.right <= outer[0] + 0.01 && inner.bottom <= outer[1] + 0.01,
            `${what} ${JSON.stringify(inner)} is inside the viewport ${outer}`);
}

function apart(a, b, what) {
  const overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  assert.ok(!overlap, `${what}: ${JSON.stringify(a)} and ${JSON.stringify(b)} do not overlap`);
}

function windowWidth(page, width) {
  return waitFor(page, `a window ${width} pixels wide`, (want) => {
    const all = document.querySelectorAll('canvas');
    return all.length === 1 && all[0].width === want && all[0].style.visibility === 'visible';
  }, width);
}

const phones = [
  ['portrait', { width: 390, height: 844 }, [960, 844]],
  ['landscape', { width: 844, height: 390 }, [960, 720]],
];

for (const [name, size, screen] of phones) {
  test(`a phone in ${name}: the start window whole beside the touch keys, which act as keys`, async () => {
    const session = await open();
    const { page } = session;
    try {
      await page.setViewport({ ...size, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      await page.goto(`${session.address}index.html`);
      await windowWidth(page, 960);
      if (!(await layout(page)).keysShown) {
        await page.touchscreen.tap(size.width / 2, 10);
      }
      await waitFor(page, 'the touch keys', () => !document.getElementById('keys').hidden);
      const seen = await layout(page);
      assert.deepEqual(seen.screen, screen, 'the screen is the viewport at start, at least the start window');
      inside(seen.window, seen.viewport, 'the start window');
      assert.deepEqual(seen.buttons.map((button) => button.key), ['ESC', 'F1', 'F2', 'F3', 'F4', 'F5', 'M']);
      for (const button of seen.buttons) {
        inside(button, seen.viewport, `the ${button.key} key`);
        apart(button, seen.window, `the ${button.key} key and the picture`);
        assert.ok(button.width >= 44 && button.height >= 44, `the ${button.key} key is big enough for a finger`);
      }
      // Each frame pixel a whole number of device pixels.
      const devicePixels = (seen.window.width * seen.ratio) / 320;
      assert.ok(Math.abs(devicePixels - Math.round(devicePixels)) < 1e-6, `a frame pixel is ${devicePixels} device pixels`);

      await page.tap('button[data-key="F1"]');
      await windowWidth(page, 320);
      await page.tap('button[data-key="F3"]');
      await windowWidth(page, 960);
      inside((await layout(page)).window, seen.viewport, 'the window after F3');
      // Turned the other way during the run: the same screen, whole beside the keys.
      const turned = { width: size.height, height: size.width };
      await page.setViewport({ ...turned, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      await waitFor(page, 'the viewport turned', (want) => document.documentElement.clientWidth === want, turned.width);
      await waitFor(page, 'the keys laid out again', (landscape) =>
        document.body.classList.contains('keys-beside') === landscape, turned.width > turned.height);
      const after = await layout(page);
      assert.deepEqual(after.screen, screen, 'the screen the program read at start');
      inside(after.window, after.viewport, 'the window after the turn');
      for (const button of after.buttons) {
        inside(button, after.viewport, `the ${button.key} key after the turn`);
        apart(button, after.window, `the ${button.key} key and the picture after the turn`);
      }
      await page.tap('button[data-key="ESC"]');
      await waitForEnd(page);
      assert.match(await endedNotice(page), /demo has ended/);
      assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id), 'notice-restart',
                   'the focus is on Start again');
      assert.equal(await page.evaluate(() => document.getElementById('keys').hidden), true, 'the keys go with the run');
      assert.deepEqual(session.problems, []);
    } finally {
      await session.close();
    }
  });
}

test('a resize during the run keeps the whole screen in view, and the pointer maps through the scale', async () => {
  const session = await open();
  const { page } = session;
  try {
    await page.goto(`${session.address}index.html`);
    await windowWidth(page, 960);
    await page.setViewport({ width: 1366, height: 768, deviceScaleFactor: 1 });
    await waitFor(page, 'the stage scaled', () => tarniveStage.scale() < 1);
    const small = await layout(page);
    assert.deepEqual(small.screen, [1920, 1080], 'the screen is the one the program read at start');
    inside(small.window, small.viewport, 'the window after the resize');
    // Scaled to fit, less what keeps each frame pixel a whole number of device pixels (under one).
    const fit = Math.min(1366 / 1920, 768 / 1080);
    const framePixel = small.window.width / 320;
    assert.ok(framePixel <= 3 * fit && framePixel > 3 * fit - 1, `a frame pixel is ${framePixel} pixels at a fit of ${fit}`);
    assert.equal(framePixel, Math.round(framePixel));
    assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).overflow === 'hidden' &&
                                           document.documentElement.scrollWidth <= 1366), true, 'nothing is cut off');

    // M moves the window's corner to the screen pixel under the pointer.
    await page.mouse.move(300, 200);
    await page.keyboard.down('m');
    await waitFor(page, 'the window at the pointer', () => {
      const box = document.querySelector('canvas').getBoundingClientRect();
      return Math.abs(box.left - 300) < 1 && Math.abs(box.top - 200) < 1;
    });
    await page.keyboard.up('m');
    // F3 centres on the screen the program read at start.
    await page.keyboard.down('F3');
    await waitFor(page, 'the window centred', (want) => {
      const box = document.querySelector('canvas').getBoundingClientRect();
      const stage = document.getElementById('stage').getBoundingClientRect();
      return Math.abs(box.left - stage.left - 480 * want) < 0.5 && Math.abs(box.top - stage.top - 180 * want) < 0.5;
    }, await page.evaluate(() => tarniveStage.scale()));
    await page.keyboard.up('F3');

    await page.setViewport({ width: 1920, height: 1080, deviceScaleFactor: 1 });
    await waitFor(page, 'the stage at its own size', () => tarniveStage.scale() === 1);
    const [back] = await canvases(page);
    assert.deepEqual([back.x, back.y, back.width, back.height], [480, 180, 960, 720]);
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

test('at a device pixel ratio of 1.25 each frame pixel is a whole number of device pixels', async () => {
  const session = await open();
  const { page } = session;
  try {
    await page.setViewport({ width: 1536, height: 864, deviceScaleFactor: 1.25 });
    await page.goto(`${session.address}index.html`);
    await windowWidth(page, 960);
    const seen = await layout(page);
    inside(seen.window, seen.viewport, 'the window');
    for (const value of [seen.window.left, seen.window.top, seen.window.width / 320]) {
      const device = value * seen.ratio;
      assert.ok(Math.abs(device - Math.round(device)) < 1e-6, `${value} CSS pixels are ${device} device pixels`);
    }
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

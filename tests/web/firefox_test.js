// The page in Firefox ESR, headful on a private Xvfb (headless Firefox has no WebGL here): the
// window's place and the F keys, and the frames against the capture tool's byte for byte, through
// WebGL and through the 2D canvas. Left out, with a note, where Debian's firefox-esr or Xvfb is not
// installed.
'use strict';

const assert = require('node:assert/strict');
const test = require('node:test');
const { waitFor, windowAt, waitForEnd } = require('./harness');
const { firefoxMissing, openFirefox } = require('./firefox');
const { checkFrames, passes } = require('./frames');

const missing = firefoxMissing();

// The one window, shown at [x, y, width, height].
function shownAt(page, [x, y, width, height]) {
  return windowAt(page, { x, y, width, height, visible: true });
}

test('Firefox: the window centred, the F keys, M, a smaller viewport, and Escape', { skip: missing }, async () => {
  const session = await openFirefox();
  const { page } = session;
  try {
    await page.goto(`${session.address}index.html`);
    await shownAt(page, [480, 180, 960, 720]);
    // Firefox's WebGL on Xvfb is Mesa's llvmpipe, which it names: the page draws through a 2D canvas.
    assert.equal(await page.evaluate(() => tarnivePresent.drawsWith(document.querySelector('canvas').dataset.window)),
                 '2d');
    for (const [key, place] of [['F1', [800, 420, 320, 240]], ['F2', [640, 300, 640, 480]], ['F3', [480, 180, 960, 720]]]) {
      await page.keyboard.down(key);
      await shownAt(page, place);
      await page.keyboard.up(key);
    }
    await page.mouse.move(100, 50);
    await page.keyboard.down('m');
    await shownAt(page, [100, 50, 960, 720]);
    await page.keyboard.up('m');
    // A smaller viewport during the run: the whole screen scaled into it.
    await page.setViewport({ width: 1366, height: 768, deviceScaleFactor: 1 });
    await waitFor(page, 'the stage scaled', () => tarniveStage.scale() < 1);
    const box = await page.evaluate(() => document.querySelector('canvas').getBoundingClientRect().toJSON());
    assert.ok(box.left >= 0 && box.top >= 0 && box.right <= 1366 && box.bottom <= 768, JSON.stringify(box));
    await page.keyboard.down('Escape');
    await waitForEnd(page);
    await page.keyboard.up('Escape');
    assert.equal(await page.evaluate(() => document.querySelectorAll('canvas').length), 0);
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

// WebGL as the address asks, and the 2D canvas the page chooses over llvmpipe.
for (const [way, query] of [['webgl', '?present=gl'], ['2d', '']]) {
  test(`Firefox: through ${way}, the canvas shows the capture tool's frames byte for byte over ${passes} passes`,
       { skip: missing }, () => checkFrames(openFirefox, way, query));
}

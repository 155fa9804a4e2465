// The picture: the canvas pixels equal the capture tool's frames for the same pointer positions
// and keys, byte for byte, frame by frame. The page's animation frames are handed out one at a
// time by the test (its requestAnimationFrame is replaced before the page loads), so that each
// pass of the page can be matched with the same pass of the capture tool.
'use strict';

const test = require('node:test');
const { open } = require('./harness');
const { checkFrames, passes } = require('./frames');

// Each way the page draws: WebGL, and a 2D canvas where the browser has no WebGL at all.
const ways = [['webgl', []], ['2d', ['--disable-3d-apis']]];

for (const [way, browserArgs] of ways) {
  test(`through ${way}, the canvas shows the capture tool's frames byte for byte over ${passes} passes`, () =>
    checkFrames((options) => open({ ...options, browserArgs }), way));
}

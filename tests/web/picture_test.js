// The picture: the canvas pixels equal the capture tool's frames for the same pointer positions
// and keys, byte for byte, frame by frame. The page's animation frames are handed out one at a
// time by the test (its requestAnimationFrame is replaced before the page loads), so that each
// pass of the page can be matched with the same pass of the capture tool.
'use strict';

const test = require('node:test');
const { open } = require('./harness');
const { checkFrames, passes } = require('./frames');

// Each way the page draws, and what makes it draw so: WebGL where the address asks for it; the
// page's own choice where WebGL is software (headless Chromium's is SwiftShader), a 2D canvas; and
// a 2D canvas where the browser has no WebGL at all, whatever the address asks.
const ways = [
  ['webgl', 'the address asks for WebGL', '?present=gl', []],
  ['2d', "the page's own choice over a software WebGL", '', []],
  ['2d', 'the browser has no WebGL', '?present=gl', ['--disable-3d-apis']],
];

for (const [way, why, query, browserArgs] of ways) {
  test(`through ${way} (${why}), the canvas shows the capture tool's frames byte for byte over ${passes} passes`, () =>
    checkFrames((options) => open({ ...options, browserArgs }), way, query));
}

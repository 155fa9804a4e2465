// The 2D canvas path against WebGL, step by step: the same clears and pixel transfers (zoomed,
// from the lower-left corner, with and without the depth test, over parts drawn before and not)
// leave the same canvas pixels through a 2D canvas as through WebGL.
'use strict';

const assert = require('node:assert/strict');
const test = require('node:test');
const { open, waitFor, waitForEnd } = require('./harness');

// Runs in the page once the demo has ended (its memory is free to use): draws each case on a
// canvas of its own and gives back the canvas's pixels, rows top first, RGB.
function drawCases() {
  const GL_LESS = 0x0201;
  const GL_EQUAL = 0x0202;
  const GL_LEQUAL = 0x0203;
  const colourAndDepth = 0x4000 | 0x0100;
  const width = 64;
  const height = 48;
  // A pattern of pixels, rows bottom first, padded to 4 bytes.
  const base = HEAPU8.length - 65536;
  function image(seed, columns, rows) {
    const rowBytes = Math.ceil((columns * 3) / 4) * 4;
    for (let row = 0; row < rows; row += 1) {
      for (let at = 0; at < columns * 3; at += 1) {
        HEAPU8[base + row * rowBytes + at] = (seed * 37 + row * 11 + at * 5) & 0xff;
      }
    }
    return rowBytes;
  }
  function transfer(number, seed, columns, rows, zoom, depthTest, func) {
    const rowBytes = image(seed, columns, rows);
    tarnivePresent.drawPixels(number, base, columns, rows, rowBytes, zoom, zoom, depthTest, func);
  }
  const cases = {
    'a zoomed transfer over a clear': (n) => {
      tarnivePresent.clear(n, colourAndDepth, 0.2, 0.4, 0.6, 1, 1);
      transfer(n, 1, 21, 10, 2, 0, GL_LESS);
    },
    'the depth test: fresh parts only, then drawn parts only': (n) => {
      tarnivePresent.clear(n, colourAndDepth, 0, 0, 0, 1, 1);
      transfer(n, 2, 10, 8, 3, 1, GL_LESS);
      transfer(n, 3, 30, 5, 2, 1, GL_LESS);
      transfer(n, 4, 64, 48, 1, 1, GL_EQUAL);
    },
    'a depth clear to 0, then LESS and LEQUAL': (n) => {
      tarnivePresent.clear(n, 0x4000, 1, 0, 0, 1, 1);
      tarnivePresent.clear(n, 0x0100, 0, 0, 0, 1, 0);
      transfer(n, 5, 16, 16, 2, 1, GL_LESS);
      transfer(n, 6, 8, 8, 3, 1, GL_LEQUAL);
    },
    'no depth test over what was drawn, a colour-only clear keeps the depth': (n) => {
      tarnivePresent.clear(n, colourAndDepth, 0, 0.5, 0, 1, 1);
      transfer(n, 7, 12, 12, 2, 1, GL_LESS);
      tarnivePresent.clear(n, 0x4000, 0, 0, 1, 1, 1);
      transfer(n, 8, 20, 4, 3, 0, GL_LESS);
      transfer(n, 9, 40, 30, 1, 1, GL_LESS);
    },
  };
  const results = {};
  let number = 900;
  for (const [name, draw] of Object.entries(cases)) {
    number += 1;
    tarniveStage.create(number, 0, 0, width, height);
    tarnivePresent.attach(number, false);
    draw(number);
    const canvas = tarniveStage.canvas(number);
    const rgb = [];
    if (tarnivePresent.drawsWith(number) === 'webgl') {
      const gl = canvas.getContext('webgl');
      const pixels = new Uint8Array(width * height * 4);
      gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      for (let row = height - 1; row >= 0; row -= 1) {
        for (let column = 0; column < width; column += 1) {
          const at = (row * width + column) * 4;
          rgb.push(pixels[at], pixels[at + 1], pixels[at + 2]);
        }
      }
    } else {
      const pixels = canvas.getContext('2d').getImageData(0, 0, width, height).data;
      for (let at = 0; at < pixels.length; at += 4) {
        rgb.push(pixels[at], pixels[at + 1], pixels[at + 2]);
      }
    }
    results[name] = { way: tarnivePresent.drawsWith(number), rgb };
    tarniveStage.destroy(number);
  }
  return results;
}

async function casesIn(query, browserArgs) {
  const session = await open({ browserArgs });
  try {
    await session.page.goto(`${session.address}index.html${query}`);
    await waitFor(session.page, 'the window', () => document.querySelector('canvas'));
    await session.page.keyboard.down('Escape');
    await waitForEnd(session.page);
    await session.page.keyboard.up('Escape');
    const results = await session.page.evaluate(drawCases);
    assert.deepEqual(session.problems, []);
    return results;
  } finally {
    await session.close();
  }
}

// The 2D canvas where the browser has no WebGL, and where the page chose it over a software WebGL.
test('a 2D canvas gives the pixels WebGL gives, case by case', async () => {
  const [webgl, ...flats] = await Promise.all([
    casesIn('?present=gl', []), casesIn('', ['--disable-3d-apis']), casesIn('', []),
  ]);
  for (const flat of flats) {
    for (const name of Object.keys(webgl)) {
      assert.equal(webgl[name].way, 'webgl', name);
      assert.equal(flat[name].way, '2d', name);
      let differing = 0;
      for (let at = 0; at < webgl[name].rgb.length; at += 3) {
        differing += webgl[name].rgb[at] !== flat[name].rgb[at] || webgl[name].rgb[at + 1] !== flat[name].rgb[at + 1] ||
                     webgl[name].rgb[at + 2] !== flat[name].rgb[at + 2] ? 1 : 0;
      }
      assert.equal(differing, 0, `${name}: ${differing} pixels differ`);
      // The case draws something of its own: not one colour all over.
      assert.ok(new Set(webgl[name].rgb).size > 4, `${name} draws a pattern`);
    }
  }
});

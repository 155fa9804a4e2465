// The way the page draws: the address's present=gl or present=pixels, else a 2D canvas where the
// browser's WebGL is a software rasterizer by its names or by a context refused for a major
// performance caveat, and WebGL where it is a GPU's. The choice over made-up WebGL contexts, case
// by case, then the page itself in Chromium, over its SwiftShader and over a GPU's names made up.
'use strict';

const assert = require('node:assert/strict');
const test = require('node:test');
const { open, waitFor } = require('./harness');

const swiftShader = {
  renderer: 'WebKit WebGL', vendor: 'WebKit',
  unmasked: ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)',
             'Google Inc. (Google)'],
};
const gpu = {
  renderer: 'WebKit WebGL', vendor: 'WebKit',
  unmasked: ['ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 (0x00002503) Direct3D11 vs_5_0 ps_5_0, D3D11)',
             'Google Inc. (NVIDIA)'],
};

// [what the browser has, the address's query, its WebGL (null: none), the way]
const cases = [
  ['Chromium without a GPU: SwiftShader in the unmasked names', '', swiftShader, 'pixels'],
  ['Firefox on Mesa: llvmpipe in its own renderer name', '',
   { renderer: 'llvmpipe, or similar', vendor: 'Mozilla', unmasked: ['llvmpipe, or similar', 'Mesa/X.org'] }, 'pixels'],
  ['ANGLE over llvmpipe', '',
   { ...gpu, unmasked: ['ANGLE (Mesa, llvmpipe (LLVM 15.0.6, 256 bits), OpenGL 4.5)', 'Google Inc. (Mesa)'] }, 'pixels'],
  ['softpipe, the unmasked names withheld', '', { renderer: 'softpipe', vendor: 'Mesa', unmasked: null }, 'pixels'],
  ['a renderer called Software', '', { ...gpu, unmasked: ['Apple Software Renderer', 'Apple Inc.'] }, 'pixels'],
  ['Windows without a driver', '',
   { ...gpu, unmasked: ['ANGLE (Microsoft, Microsoft Basic Render Driver Direct3D11 vs_5_0 ps_5_0, D3D11)',
                        'Google Inc. (Microsoft)'] }, 'pixels'],
  ['the software named by the unmasked vendor only', '', { ...gpu, unmasked: ['Subzero', 'Google SwiftShader'] }, 'pixels'],
  ['a GPU, but a context refused for a major performance caveat', '', { ...gpu, caveatRefused: true }, 'pixels'],
  ['no WebGL at all', '', null, 'pixels'],
  ["a GPU's unmasked names", '', gpu, 'gl'],
  ['Firefox on a GPU', '',
   { renderer: 'Radeon R9 200 Series, or similar', vendor: 'Mozilla',
     unmasked: ['Radeon R9 200 Series, or similar', 'ATI Technologies Inc.'] }, 'gl'],
  ['every name withheld', '', { renderer: 'Mozilla', vendor: 'Mozilla', unmasked: null }, 'gl'],
  ['SwiftShader, the address asking for WebGL', '?present=gl', swiftShader, 'gl'],
  ['a GPU, the address asking for pixels', '?present=pixels', gpu, 'pixels'],
  ['a GPU, pixels asked beside a failure', '?fail=wglCreateContext&present=pixels', gpu, 'pixels'],
  ['SwiftShader, an unknown way asked', '?present=webgl', swiftShader, 'pixels'],
  ['a GPU, an unknown way asked', '?present=2d', gpu, 'gl'],
];

// Runs in the page: the choice for each case over a made-up WebGL, with the contexts it made and
// how many of them it gave back.
function chooseEach(all) {
  const names = { 0x1f01: 'renderer', 0x1f00: 'vendor' };
  return all.map(([, query, webgl]) => {
    let made = 0;
    let lost = 0;
    function makeContext(attributes) {
      if (!webgl || (webgl.caveatRefused && attributes.failIfMajorPerformanceCaveat)) {
        return null;
      }
      made += 1;
      return {
        RENDERER: 0x1f01, VENDOR: 0x1f00,
        getParameter: (name) => (name === 0x9246 ? webgl.unmasked[0] : name === 0x9245 ? webgl.unmasked[1]
                                                                                       : webgl[names[name]]),
        getExtension: (name) => {
          if (name === 'WEBGL_debug_renderer_info') {
            return webgl.unmasked ? { UNMASKED_RENDERER_WEBGL: 0x9246, UNMASKED_VENDOR_WEBGL: 0x9245 } : null;
          }
          return name === 'WEBGL_lose_context' ? { loseContext: () => { lost += 1; } } : null;
        },
      };
    }
    return { way: tarnivePresentChoice.choose(query, makeContext), made, lost };
  });
}

test('the way chosen from the address and from what the browser tells of its WebGL, case by case', async () => {
  const session = await open();
  try {
    await session.page.goto(`${session.address}index.html`);
    await waitFor(session.page, 'the page script', () => typeof tarnivePresentChoice === 'object');
    const results = await session.page.evaluate(chooseEach, cases);
    cases.forEach(([name, query, , way], index) => {
      const { made, lost } = results[index];
      assert.equal(results[index].way, way, name);
      // A way asked for makes no context; a probe's context is given back.
      const asked = ['gl', 'pixels'].includes(new URLSearchParams(query).get('present'));
      assert.ok(asked ? made === 0 : made <= 1, `${name}: ${made} contexts made`);
      assert.equal(lost, made, `${name}: every context made is given back`);
    });
  } finally {
    await session.close();
  }
});

// Runs before the page's scripts: WebGL's unmasked names made those of a GPU.
function gpuNames() {
  const original = WebGLRenderingContext.prototype.getParameter;
  WebGLRenderingContext.prototype.getParameter = function (name) {
    return name === 0x9246 ? 'ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)'
         : name === 0x9245 ? 'Google Inc. (NVIDIA)' : original.call(this, name);
  };
}

// [the WebGL's names, the address's query, how the page's window draws]
const pages = [
  ['SwiftShader', '', '2d'],
  ['SwiftShader', '?present=gl', 'webgl'],
  ['SwiftShader', '?present=pixels', '2d'],
  ["a GPU's", '', 'webgl'],
  ["a GPU's", '?present=pixels', '2d'],
  ["a GPU's", '?present=gl', 'webgl'],
];

for (const names of ['SwiftShader', "a GPU's"]) {
  test(`the page's window over ${names} names draws the way its address and its WebGL give, saying nothing`, async () => {
    const session = await open({ beforeLoad: names === 'SwiftShader' ? undefined : gpuNames });
    const messages = [];
    // What the page's script says (the browser's own warnings about its WebGL come from no script).
    session.page.on('console', (message) => {
      if (/tarnive\.js$/.test(message.location().url || '')) {
        messages.push(`${message.type()}: ${message.text()}`);
      }
    });
    try {
      for (const [, query, way] of pages.filter(([those]) => those === names)) {
        await session.page.goto(`${session.address}index.html${query}`);
        const shown = await waitFor(session.page, 'the window drawing', () => {
          const canvas = document.querySelector('canvas');
          return canvas && tarnivePresent.drawsWith(canvas.dataset.window);
        });
        assert.equal(shown, way, `index.html${query}`);
      }
      assert.deepEqual(session.problems, []);
      assert.deepEqual(messages, [], "nothing said on the console by the page's script");
    } finally {
      await session.close();
    }
  });
}

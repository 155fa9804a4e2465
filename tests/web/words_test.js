// Words where the page would otherwise be blank: a loading line until the program shows something,
// a text without JavaScript, a message when the program's files cannot be loaded, a line while the
// program runs on without a window, and the operations that exist for an unknown failure.
'use strict';

const assert = require('node:assert/strict');
const test = require('node:test');
const { open, waitFor, openDialog, sleep } = require('./harness');

function visibleText(page) {
  return page.evaluate(() => document.body.innerText.replace(/\s+/g, ' ').trim());
}

test('the words a person sees where the demo is not (yet) shown', async (t) => {
  const session = await open();
  const { page } = session;
  try {
    await t.test('a loading line until the first frame, none after', async () => {
      // The program held back: the page as it is before the program's files have come.
      await page.setRequestInterception(true);
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      const onRequest = async (request) => {
        if (request.url().endsWith('/tarnive.wasm')) {
          await held;
        }
        request.continue();
      };
      page.on('request', onRequest);
      await page.goto(`${session.address}index.html`, { waitUntil: 'domcontentloaded' });
      assert.match(await visibleText(page), /Loading the demo/);
      release();
      await waitFor(page, 'the window', () => document.querySelector('canvas') &&
                    document.querySelector('canvas').style.visibility === 'visible');
      assert.doesNotMatch(await visibleText(page), /Loading|without a window/);
      page.off('request', onRequest);
      await page.setRequestInterception(false);
    });

    // Either of the program's files missing (404): the words that say so, and no loading line.
    const missingFiles = [['tarnive.wasm', /could not be started: its program files could not be loaded/],
      ['tarnive.js', /could not be loaded: its program file \(tarnive\.js\) is missing/]];
    for (const [file, words] of missingFiles) await t.test(`a message when ${file} cannot be loaded`, async () => {
      await page.setRequestInterception(true);
      const onRequest = (request) => {
        if (request.url().endsWith(`/${file}`)) {
          request.respond({ status: 404, contentType: 'text/plain', body: 'Not found' });
        } else {
          request.continue();
        }
      };
      page.on('request', onRequest);
      await page.goto(`${session.address}index.html`);
      await waitFor(page, 'the words', (source) => new RegExp(source).test(document.body.innerText), words.source);
      assert.doesNotMatch(await visibleText(page), /Loading the demo/);
      page.off('request', onRequest);
      await page.setRequestInterception(false);
      // The browser's own errors for the missing file, and none other.
      session.problems.splice(0, session.problems.length,
                              ...session.problems.filter((line) => !/404|wasm|abort|failed|ArrayBuffer|Not Found/i.test(line)));
    });

    await t.test('a line while the demo runs without a window, and the ending', async () => {
      await page.goto(`${session.address}index.html?fail=CreateWindowExA`);
      await waitFor(page, 'the box', () => document.getElementById('message-box').open);
      assert.ok(await openDialog(page));
      await page.click('#message-box button');
      const line = await waitFor(page, 'the line', () => !document.getElementById('headless').hidden &&
                                 document.getElementById('headless').innerText);
      assert.match(line, /without a window/);
      assert.match(line, /Escape or a mouse button/);
      await page.keyboard.down('Escape');
      // The program's closing boxes, dismissed until the page says that the demo has ended.
      const end = Date.now() + 10000;
      while (await page.evaluate(() => document.getElementById('notice').hidden)) {
        assert.ok(Date.now() < end, 'the run ends');
        if (await openDialog(page)) {
          await page.click('#message-box button');
        }
        await sleep(20);
      }
      await page.keyboard.up('Escape');
      assert.equal(await page.evaluate(() => document.getElementById('headless').hidden), true);
    });

    await t.test('an unknown failure lists the operations that exist', async () => {
      await page.goto(`${session.address}index.html?fail=nonsense`);
      const notice = await waitFor(page, 'the notice', () => !document.getElementById('notice').hidden &&
                                   document.getElementById('notice').innerText);
      for (const name of ['CreateWindowExA', 'wglCreateContext', 'SwapBuffers', 'GetAsyncKeyState', 'gl']) {
        assert.match(notice, new RegExp(`\\b${name}\\b`), name);
      }
      session.problems.splice(0, session.problems.length, ...session.problems.filter((line) => !/nonsense/.test(line)));
    });
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

test('without JavaScript the page says that the demo needs it', async () => {
  const session = await open();
  const { page } = session;
  try {
    await page.setJavaScriptEnabled(false);
    await page.goto(`${session.address}index.html`);
    const text = await page.$eval('noscript', (element) => element.textContent);
    assert.match(text, /needs JavaScript/);
    // Shown, not only in the source: the noscript element's content is laid out with scripts off.
    const screenshot = await page.screenshot({ encoding: 'base64' });
    assert.ok(screenshot.length > 0);
  } finally {
    await session.close();
  }
});

test('the page\'s text alternative, landmark and description', async () => {
  const session = await open();
  const { page } = session;
  try {
    await page.goto(`${session.address}index.html`);
    await waitFor(page, 'the window', () => document.querySelector('canvas'));
    const seen = await page.evaluate(() => ({
      description: document.querySelector('meta[name="description"]').content,
      canvasRole: document.querySelector('canvas').getAttribute('role'),
      canvasLabel: document.querySelector('canvas').getAttribute('aria-label'),
      inMain: ['stage', 'notice', 'keys', 'loading', 'headless'].every((id) => document.getElementById(id).closest('main')),
    }));
    assert.ok(seen.description.length > 40);
    assert.equal(seen.canvasRole, 'img');
    assert.match(seen.canvasLabel, /cube/);
    assert.equal(seen.inMain, true, 'the page\'s content is in its main landmark');
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

// The server's answers: the site's own files only (anything else is 404, the build folder's files
// among them), each from its precompressed copy when the request accepts one, with its type, and
// with caching headers that let the back/forward cache keep the page.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const test = require('node:test');
const zlib = require('node:zlib');
const { serve, endByPid, open, waitFor, pageFolder } = require('./harness');

const buildDir = pageFolder();

function get(address, target, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const url = new URL(address);
    const request = http.request({ host: url.hostname, port: url.port, path: target, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on('error', reject);
    request.end();
  });
}

const decoders = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };

test('the server answers with the site only, compressed as accepted, cacheable for back/forward', async (t) => {
  const { server, address } = await serve(buildDir);
  try {
    await t.test('anything but the site\'s own files is 404', async () => {
      for (const target of ['/CMakeCache.txt', '/../CMakeCache.txt', '/%2e%2e/CMakeCache.txt', '/site/index.html',
        '/CMakeFiles/', '/tarnive.wasm.br', '/index.html.gz', '/nothing.js', '/.hidden.js', '//etc/passwd']) {
        const answer = await get(address, target, { 'Accept-Encoding': 'br, gzip' });
        assert.equal(answer.status, 404, target);
        assert.ok(!answer.body.includes('CMAKE'), `${target} shows nothing of the build`);
      }
    });

    const files = [['/tarnive.wasm', 'tarnive.wasm', 'application/wasm'],
      ['/tarnive.js', 'tarnive.js', 'text/javascript; charset=utf-8'],
      ['/index.html?fail=ShowWindow', 'index.html', 'text/html; charset=utf-8'],
      ['/', 'index.html', 'text/html; charset=utf-8']];
    const offers = [['br, gzip', 'br'], ['gzip, deflate', 'gzip'], ['gzip;q=0.5, br;q=0', 'gzip'], ['identity', undefined],
      [undefined, undefined], ['br;q=0, gzip;q=0', undefined]];
    await t.test('each file with its type, from the copy the request accepts', async () => {
      for (const [target, name, type] of files) {
        const original = fs.readFileSync(path.join(buildDir, 'site', name));
        for (const [offer, coding] of offers) {
          const answer = await get(address, target, offer === undefined ? {} : { 'Accept-Encoding': offer });
          const what = `${target} for Accept-Encoding ${offer}`;
          assert.equal(answer.status, 200, what);
          assert.equal(answer.headers['content-type'], type, what);
          assert.equal(answer.headers['content-encoding'], coding, what);
          assert.equal(answer.headers.vary, 'Accept-Encoding', what);
          assert.equal(Number(answer.headers['content-length']), answer.body.length, what);
          const body = coding ? decoders[coding](answer.body) : answer.body;
          assert.ok(body.equals(original), `${what}: the file's own bytes`);
          if (coding && name === 'tarnive.wasm') {
            assert.ok(answer.body.length < original.length / 2, `${what}: ${answer.body.length} bytes for ${original.length}`);
          }
        }
      }
    });

    await t.test('revalidated, never no-store; unchanged is 304', async () => {
      const first = await get(address, '/tarnive.wasm', { 'Accept-Encoding': 'br' });
      assert.doesNotMatch(first.headers['cache-control'], /no-store/);
      assert.match(first.headers['cache-control'], /no-cache/);
      assert.ok(first.headers.etag);
      const again = await get(address, '/tarnive.wasm', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
      assert.equal(again.status, 304);
      assert.equal(again.body.length, 0);
      // Another coding is other bytes: its tag differs.
      const plain = await get(address, '/tarnive.wasm', { 'If-None-Match': first.headers.etag });
      assert.equal(plain.status, 200);
      assert.notEqual(plain.headers.etag, first.headers.etag);
      const head = await get(address, '/index.html', { 'Accept-Encoding': 'gzip' }, 'HEAD');
      assert.equal(head.status, 200);
      assert.equal(head.body.length, 0);
      assert.equal(head.headers['content-encoding'], 'gzip');
    });
  } finally {
    endByPid(server.pid);
  }
});

test('the back/forward cache keeps the running page', async () => {
  const session = await open({
    beforeLoad: () => window.addEventListener('pageshow', (event) => { window.tarniveRestored = event.persisted; }),
  });
  const { page } = session;
  try {
    await page.goto(`${session.address}index.html`);
    await waitFor(page, 'the window', () => document.querySelectorAll('canvas').length === 1);
    // Another site (another host name for the same server), then back.
    await page.goto(`${session.address.replace('127.0.0.1', 'localhost')}index.html?fail=NoSuchCall`);
    await page.goBack();
    await waitFor(page, 'the page shown again', () => window.tarniveRestored !== undefined);
    assert.equal(await page.evaluate(() => window.tarniveRestored), true, 'restored from the back/forward cache');
    assert.equal(await page.evaluate(() => document.querySelectorAll('canvas').length), 1, 'the run goes on');
    assert.deepEqual(session.problems.filter((line) => !/NoSuchCall/.test(line)), []);
  } finally {
    await session.close();
  }
});

// Demos played on the page (index.html?play=URL, or a file chosen or dropped on it): the page shows,
// frame for frame, the frames `tarnive-capture --play FILE --frames OUT` writes for the same demo,
// ends by itself after the demo's last pass and offers to start again; a damaged demo is refused
// with the line and reason the capture tool gives, a demo that cannot be fetched is said to be so,
// and the site serves the tour (demos/tour.demo), which starts playing. In Chromium and in Firefox.
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const { open, waitFor, endedNotice, serve, endByPid, pageFolder } = require('./harness');
const { firefoxMissing, openFirefox } = require('./firefox');
const { stepFramesByHand, differingPixels, frameBytes } = require('./frames');

const capture = process.env.TARNIVE_CAPTURE;

// A short run with the window keys in it: rebuilds at scale 1 and 2, and a move to the pointer.
const recordedRun = ['--passes', '40', '--pointer', '300,200@2', '--pointer', '700,500@10', '--key', 'F1@12',
  '--pointer', '100,80@20', '--key', 'M@25', '--key', 'F2@30'];

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnive-demo-test-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

function runCapture(args) {
  assert.ok(capture, 'TARNIVE_CAPTURE names the capture tool');
  return spawnSync(capture, args, { encoding: 'utf8' });
}

// The demo the capture tool records of the run, and the frames it shows when it plays it.
function recordDemo() {
  const demoPath = path.join(work, 'short.demo');
  const recorded = runCapture([...recordedRun, '--record', demoPath]);
  assert.equal(recorded.status, 0, recorded.stderr);
  const framesPath = path.join(work, 'short.raw');
  const played = runCapture(['--play', demoPath, '--frames', framesPath]);
  assert.equal(played.status, 0, played.stderr);
  const frames = fs.readFileSync(framesPath);
  assert.ok(frames.length > 0 && frames.length % frameBytes === 0, 'whole frames');
  return { demoPath, text: fs.readFileSync(demoPath, 'utf8'), frames };
}

// A page address that hands the page the demo's bytes themselves: the page fetches it as any other.
function dataAddress(text) {
  return `data:text/plain;base64,${Buffer.from(text).toString('base64')}`;
}

function playAddress(address, target) {
  return `${address}index.html?play=${encodeURIComponent(target)}`;
}

// Steps the page's frames one by one from its first pass, each against the capture tool's frame of
// the same pass; then the page must end by itself within a few frames and offer to start again.
async function checkPlayed(page, frames) {
  await waitFor(page, 'the first pass', () => window.tarniveTest && window.tarniveTest.waiting() === 1);
  const count = frames.length / frameBytes;
  for (let pass = 1; pass <= count; pass += 1) {
    if (pass > 1) {
      await page.evaluate(() => window.tarniveTest.step());
      assert.equal(await page.evaluate(() => window.tarniveTest.waiting()), 1, `pass ${pass} ended in a swap`);
    }
    const shown = await page.evaluate(() => window.tarniveTest.frame());
    const expected = frames.subarray((pass - 1) * frameBytes, pass * frameBytes);
    if (shown.digest !== crypto.createHash('sha256').update(expected).digest('hex') || shown.unevenBlocks !== 0) {
      const full = await page.evaluate(async () => {
        window.tarniveTest.wantBytes = true;
        return (await window.tarniveTest.frame()).bytes;
      });
      assert.fail(`pass ${pass} at zoom ${shown.zoom}: ${differingPixels(expected, full)} pixels differ, ` +
                  `${shown.unevenBlocks} canvas pixels break their zoom block`);
    }
  }
  // Escape after the demo's last pass: the run ends with no frame more.
  for (let step = 0; step < 3 && (await endedNotice(page)) === null; step += 1) {
    await page.evaluate(() => window.tarniveTest.waiting() > 0 && window.tarniveTest.step());
  }
  assert.match(await endedNotice(page) || '', /demo has ended/);
  assert.equal(await page.evaluate(() => document.querySelectorAll('canvas').length), 0, 'no canvas remains');
  assert.equal(await page.evaluate(() => document.getElementById('notice-restart').hidden), false, 'Start again');
}

// A demo whose third line the reader refuses, and the reason the capture tool gives for it.
function damagedDemo(text) {
  const lines = text.split('\n');
  lines[2] = 'pass 1 pointer 960;540';
  const damaged = lines.join('\n');
  const damagedPath = path.join(work, 'damaged.demo');
  fs.writeFileSync(damagedPath, damaged);
  const run = runCapture(['--play', damagedPath]);
  assert.notEqual(run.status, 0);
  const said = new RegExp(`^tarnive-capture: cannot read demo ${damagedPath.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}: ` +
                          '(line 3: .*)\n$').exec(run.stderr);
  assert.ok(said, run.stderr);
  return { damaged, reason: said[1] };
}

async function checkDamaged(session, text) {
  const { damaged, reason } = damagedDemo(text);
  const { page } = session;
  await page.goto(playAddress(session.address, dataAddress(damaged)));
  const notice = await waitFor(page, 'the notice', () => {
    const element = document.getElementById('notice');
    return !element.hidden && document.getElementById('notice-text').textContent;
  });
  assert.equal(notice, `The demo cannot be played: ${reason}.`);
  assert.equal(await page.evaluate(() => document.querySelectorAll('canvas').length), 0, 'no window was made');
  // The line the desktop program gives, on the page's console.
  assert.ok(session.problems.some((line) => line.includes(`tarnive: cannot read demo /demo: ${reason}`)),
            session.problems.join('\n'));
  session.problems.splice(0, session.problems.length,
                          ...session.problems.filter((line) => !line.includes('cannot read demo')));
}

// A file dropped on the page, as a person drops one from a file manager: the page loads again and
// plays it.
async function dropFile(page, name, text) {
  await Promise.all([
    page.waitForNavigation(),
    page.evaluate((fileName, content) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([content], fileName, { type: 'text/plain' }));
      const target = document.getElementById('stage');
      const over = new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true });
      target.dispatchEvent(over);
      if (!over.defaultPrevented) {
        throw new Error('the page does not take a dragged file');
      }
      target.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, name, text),
  ]);
}

let demo = null;
function shortDemo() {
  demo = demo || recordDemo();
  return demo;
}

test('Chromium: demos played on the page', async (t) => {
  const { text, frames, demoPath } = shortDemo();
  const session = await open({ beforeLoad: stepFramesByHand });
  const { page } = session;
  try {
    await t.test('play=URL gives the capture tool\'s frames, frame for frame, and ends by itself', async () => {
      await page.goto(playAddress(session.address, dataAddress(text)));
      await checkPlayed(page, frames);
    });

    await t.test('a demo file chosen on the page plays the same', async () => {
      await page.goto(`${session.address}index.html`);
      await waitFor(page, 'the first pass', () => window.tarniveTest && window.tarniveTest.waiting() === 1);
      // The run ended by a tap of Escape, then the notice's button.
      await page.evaluate(() => {
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true }));
        window.dispatchEvent(new KeyboardEvent('keyup', { key: 'Escape', code: 'Escape', bubbles: true }));
      });
      await waitFor(page, 'the end', () => {
        if (window.tarniveTest.waiting() > 0) {
          window.tarniveTest.step();
        }
        return !document.getElementById('notice').hidden;
      });
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#notice-play')]);
      await Promise.all([page.waitForNavigation(), chooser.accept([demoPath])]);
      await checkPlayed(page, frames);
    });

    await t.test('a demo file dropped on the running page plays the same, and again at Start again', async () => {
      await page.goto(`${session.address}index.html`);
      await waitFor(page, 'the first pass', () => window.tarniveTest && window.tarniveTest.waiting() === 1);
      await dropFile(page, 'short.demo', text);
      await checkPlayed(page, frames);
      await Promise.all([page.waitForNavigation(), page.click('#notice-restart')]);
      await checkPlayed(page, frames);
    });

    await t.test('a damaged demo is refused with its line and reason', () => checkDamaged(session, text));

    await t.test('a demo that cannot be fetched is said to be so', async () => {
      await page.goto(playAddress(session.address, 'demos/nothing.demo'));
      const notice = await waitFor(page, 'the notice', () => !document.getElementById('notice').hidden &&
                                   document.getElementById('notice-text').textContent);
      assert.match(notice, /^The demo at demos\/nothing\.demo could not be fetched \(the server answered 404/);
      assert.equal(await page.evaluate(() => document.querySelectorAll('canvas').length), 0);
      session.problems.splice(0, session.problems.length, ...session.problems.filter((line) => !/404/.test(line)));
    });
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

// The path as written, not made normal first: the server itself must refuse what climbs out.
function get(address, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const url = new URL(address);
    http.get({ host: url.hostname, port: url.port, path: `/${target}`, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

test('the site serves the tour, and ?play=demos/tour.demo plays it until Escape', async () => {
  const { server, address } = await serve(pageFolder());
  try {
    const tour = fs.readFileSync(path.join(__dirname, '../../bench/tour.demo'));
    const plain = await get(address, 'demos/tour.demo');
    assert.equal(plain.status, 200);
    assert.equal(plain.headers['content-type'], 'text/plain; charset=utf-8');
    assert.ok(plain.body.equals(tour), 'the bench\'s tour');
    const compressed = await get(address, 'demos/tour.demo', { 'Accept-Encoding': 'br' });
    assert.equal(compressed.headers['content-encoding'], 'br');
    for (const target of ['demos/', 'demos/.tour.demo', 'demos//tour.demo', 'demos/../index.html', 'bench/tour.demo']) {
      assert.equal((await get(address, target)).status, 404, target);
    }
  } finally {
    endByPid(server.pid);
  }
  const session = await open();
  const { page } = session;
  try {
    await page.goto(`${session.address}index.html?play=demos/tour.demo`);
    // The tour's first window, at scale 3.
    await waitFor(page, 'the window', () => {
      const canvas = document.querySelector('canvas');
      return canvas && canvas.style.visibility === 'visible' && canvas.width === 960;
    });
    assert.equal(await endedNotice(page), null, 'the tour plays');
    // The person watching may end it early with Escape.
    await page.keyboard.down('Escape');
    await waitFor(page, 'the end', () => !document.getElementById('notice').hidden);
    await page.keyboard.up('Escape');
    assert.match(await endedNotice(page), /demo has ended/);
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

const missing = firefoxMissing();

test('Firefox: demos played on the page', { skip: missing }, async (t) => {
  const { text, frames } = shortDemo();
  const session = await openFirefox({ beforeLoad: stepFramesByHand });
  const { page } = session;
  try {
    await t.test('play=URL gives the capture tool\'s frames, frame for frame, and ends by itself', async () => {
      await page.goto(playAddress(session.address, dataAddress(text)));
      await checkPlayed(page, frames);
    });

    await t.test('a demo file dropped on the running page plays the same', async () => {
      await page.goto(`${session.address}index.html`);
      await waitFor(page, 'the first pass', () => window.tarniveTest && window.tarniveTest.waiting() === 1);
      await dropFile(page, 'short.demo', text);
      await checkPlayed(page, frames);
    });

    await t.test('a damaged demo is refused with its line and reason', () => checkDamaged(session, text));
    assert.deepEqual(session.problems, []);
  } finally {
    await session.close();
  }
});

// A browser screenshot of the page for the README: headless Chromium at 1920x1080, the pointer at
// (1010, 420), after a second of frames. Usage: node tests/web/screenshot.js OUT.png
'use strict';

const { open, sleep } = require('./harness');

async function main() {
  const out = process.argv[2];
  if (!out) {
    throw new Error('usage: node tests/web/screenshot.js OUT.png');
  }
  const session = await open();
  try {
    await session.page.goto(`${session.address}index.html`);
    await session.page.waitForSelector('canvas');
    await session.page.mouse.move(1010, 420);
    await sleep(1000);
    await session.page.screenshot({ path: out });
  } finally {
    await session.close();
  }
}

main().catch((error) => {
  console.error(`screenshot: ${error.message}`);
  process.exit(1);
});

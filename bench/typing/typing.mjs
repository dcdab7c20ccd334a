// Typing: 100 keys at 60 ms into line 1,000 of a 2,000-line Go file, in headless Chromium; for
// each key the time from the key event to the end of the next frame, in talvoro against the bare
// editor page (the same editor library and file behind an in-memory static server). The ratio
// is of the 95th percentiles.
//
//   node bench/typing/typing.mjs BINARY [ROUNDS]
import { mkdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { launchBrowser, tempDir } from '../../e2e/harness.mjs';
import { buildBarePage, goFile, memoryServer, percentile, startOurs } from '../lib/pages.mjs';

const [binary, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 3);
const keys = 100;
const gapMs = 60;
const target = 1.15;

// Runs in the page before its own scripts: every key gets the time from its event to the end
// of the frame that follows it (a message posted from the next animation frame runs after that
// frame has been painted).
function recordKeyToFrame() {
  window.__keyToFrame = [];
  window.addEventListener('keydown', (e) => {
    if (!window.__measuring) return;
    const start = e.timeStamp;
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => window.__keyToFrame.push(performance.now() - start);
      channel.port2.postMessage(0);
    });
  }, true);
}

async function typeInto(page) {
  await page.waitForFunction(() => document.querySelector('#editor .view-lines')?.textContent?.includes('package\u00a0main'),
    null, { timeout: 60000, polling: 20 });
  await page.click('#editor .view-lines');
  await page.keyboard.press('Control+g');
  await page.keyboard.type('1000');
  await page.keyboard.press('Enter');
  await page.keyboard.press('End');
  await page.waitForTimeout(500);
  await page.evaluate(() => { window.__measuring = true; });
  const text = 'x := fmt.Sprintf("%d", a+b) // typed ';
  for (let i = 0; i < keys; i++) {
    await page.keyboard.press(text[i % text.length] === ' ' ? 'Space' : text[i % text.length]);
    await page.waitForTimeout(gapMs);
  }
  await page.waitForTimeout(300);
  return page.evaluate(() => window.__keyToFrame);
}

async function ours(context, project, file) {
  const app = await startOurs(binary, project, file);
  const page = await context.newPage();
  await page.addInitScript(recordKeyToFrame);
  await page.goto(app.url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
  const times = await typeInto(page);
  await page.close();
  await app.stop();
  return times;
}

async function bare(context, url) {
  const page = await context.newPage();
  await page.addInitScript(recordKeyToFrame);
  await page.goto(url);
  const times = await typeInto(page);
  await page.close();
  return times;
}

const work = await tempDir('typing');
const project = join(work, 'project');
await mkdir(project);
const text = goFile(2000);
const file = join(project, 'big.go');
await buildBarePage(join(work, 'bare'), new URL('../lib/bare.js', import.meta.url).pathname, { 'big.go': text });
const server = await memoryServer(join(work, 'bare'));
const browser = await launchBrowser();
try {
  await writeFile(file, text);
  await ours(browser.context, project, file);  // warm the browser for both
  await bare(browser.context, server.url);
  const a = [], b = [];
  for (let i = 0; i < rounds; i++) {
    await writeFile(file, text);
    a.push(...await ours(browser.context, project, file));
    b.push(...await bare(browser.context, server.url));
  }
  const fmt = (xs) => `p50 ${percentile(xs, 50).toFixed(1)} ms, p95 ${percentile(xs, 95).toFixed(1)} ms (${xs.length} keys)`;
  console.log(`talvoro: key to next frame ${fmt(a)}`);
  console.log(`bare editor page: key to next frame ${fmt(b)}`);
  console.log(`ratio ${(percentile(a, 95) / percentile(b, 95)).toFixed(2)} (target ${target})`);
} finally {
  await browser.close();
  await server.close();
  await rm(work, { recursive: true, force: true });
}

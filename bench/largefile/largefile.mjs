// Large file: open, type into and save a 5 MB, 170,000-line Go file through the real page, in
// headless Chromium, against the bare editor page that receives the text over one WebSocket
// message, sets it, and sends it back over another. Medians of the rounds; the ratio is the
// worse of open and save.
//
//   node bench/largefile/largefile.mjs BINARY [ROUNDS]
import { mkdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { launchBrowser, tempDir } from '../../e2e/harness.mjs';
import { attachSink } from '../lib/ws_sink.mjs';
import { buildBarePage, goFile, median, memoryServer, startOurs } from '../lib/pages.mjs';

const [binary, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 5);
const target = 1.5;
const lines = 170000;

const firstLineShown = () => document.querySelector('#editor .view-lines')?.textContent?.includes('package\u00a0main');

async function typeLine(page) {
  await page.click('#editor .view-lines');
  await page.keyboard.press('Control+End');
  await page.keyboard.type('// typed\n');
}

async function ours(context, project, file) {
  // The project is open and nothing else: the file is opened through quick open.
  const app = await startOurs(binary, project, null);
  const page = await context.newPage();
  await page.goto(app.url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
  await page.keyboard.press('Control+p');
  await page.keyboard.type('big.go');
  await page.waitForFunction(() => document.querySelector('#qp-list')?.textContent?.includes('big.go'), null, { polling: 5 });
  let t0 = performance.now();
  await page.keyboard.press('Enter');
  await page.waitForFunction(firstLineShown, null, { timeout: 120000, polling: 5 });
  const open = performance.now() - t0;
  await typeLine(page);
  await page.waitForSelector('.tab.dirty');
  t0 = performance.now();
  await page.keyboard.press('Control+s');
  await page.waitForFunction(() => !document.querySelector('.tab.dirty'), null, { timeout: 120000, polling: 5 });
  const save = performance.now() - t0;
  await page.close();
  await app.stop();
  return { open, save };
}

async function bare(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  let t0 = performance.now();
  await page.evaluate(() => void window.__open());
  await page.waitForFunction(firstLineShown, null, { timeout: 120000, polling: 5 });
  const open = performance.now() - t0;
  await typeLine(page);
  t0 = performance.now();
  await page.evaluate(() => void window.__save());
  await page.waitForFunction(() => window.__saved, null, { timeout: 120000, polling: 5 });
  const save = performance.now() - t0;
  await page.close();
  return { open, save };
}

const work = await tempDir('largefile');
const project = join(work, 'project');
await mkdir(project);
const text = goFile(lines, ' // as wide as real code');
const file = join(project, 'big.go');
await buildBarePage(join(work, 'bare'), new URL('bare.js', import.meta.url).pathname);
const floor = await memoryServer(join(work, 'bare'));
attachSink(floor.server, file);
const browser = await launchBrowser();
try {
  await writeFile(file, text);
  await ours(browser.context, project, file);  // warm the browser for both
  await bare(browser.context, floor.url);
  const a = [], b = [];
  for (let i = 0; i < rounds; i++) {
    await writeFile(file, text);
    a.push(await ours(browser.context, project, file));
    await writeFile(file, text);
    b.push(await bare(browser.context, floor.url));
  }
  const mb = (Buffer.byteLength(text) / 1048576).toFixed(1);
  const m = (xs, k) => median(xs.map((x) => x[k]));
  console.log(`file: ${mb} MiB, ${lines} lines`);
  console.log(`talvoro: open ${m(a, 'open').toFixed(0)} ms, save ${m(a, 'save').toFixed(0)} ms (median of ${rounds})`);
  console.log(`bare editor page: open ${m(b, 'open').toFixed(0)} ms, save ${m(b, 'save').toFixed(0)} ms (median of ${rounds})`);
  const ro = m(a, 'open') / m(b, 'open'), rs = m(a, 'save') / m(b, 'save');
  console.log(`open ${ro.toFixed(2)}, save ${rs.toFixed(2)}`);
  console.log(`ratio ${Math.max(ro, rs).toFixed(2)} (target ${target})`);
} finally {
  await browser.close();
  await floor.close();
  await rm(work, { recursive: true, force: true });
}

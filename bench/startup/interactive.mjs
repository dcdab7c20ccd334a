// Start to interactive: wall time from starting the program until the editor shows a typed
// character, with a 2,000-line file restored from the saved state, in headless Chromium;
// against the bare editor page (the same editor library and file, served from memory by a
// static server that is already listening).
// Also reports the back end's resident memory once the page has started.
//
//   node bench/startup/interactive.mjs BINARY [RUNS]
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { launchBrowser, tempDir } from '../../e2e/harness.mjs';
import { buildBarePage, goFile, median, memoryServer, startOurs } from '../lib/pages.mjs';

const [binary, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 7);
const target = 1.5;
const rssTarget = 40;

// The editor has the file's first line on screen and shows a character typed into it.
async function untilTypingShows(page) {
  // The editor draws blanks as no-break spaces.
  await page.waitForFunction(() => document.querySelector('#editor .view-lines')?.textContent?.includes('package\u00a0main'),
    null, { timeout: 60000, polling: 5 });
  await page.click('#editor .view-lines');
  await page.keyboard.type('Z');
  await page.waitForFunction(() => document.querySelector('#editor .view-lines')?.textContent?.includes('Z'),
    null, { timeout: 60000, polling: 5 });
}

async function rssMiB(pid) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]) / 1024;
}

async function ours(context, project, file) {
  const t0 = performance.now();
  const app = await startOurs(binary, project, file);
  const page = await context.newPage();
  await page.goto(app.url);
  await untilTypingShows(page);
  const ms = performance.now() - t0;
  await page.waitForSelector('body[data-ready="true"]');
  const rss = await rssMiB(app.child.pid);
  await page.close();
  await app.stop();
  return { ms, rss };
}

// The floor's server is already listening and holds the files in memory, so its time is the
// editor library's own.
async function floor(context, url) {
  const t0 = performance.now();
  const page = await context.newPage();
  await page.goto(url);
  await untilTypingShows(page);
  const ms = performance.now() - t0;
  await page.close();
  return ms;
}

const work = await tempDir('interactive');
const project = join(work, 'project');
const bare = join(work, 'bare');
await mkdir(project);
const text = goFile(2000);
const file = join(project, 'big.go');
await writeFile(file, text);
await buildBarePage(bare, new URL('../lib/bare.js', import.meta.url).pathname, { 'big.go': text });
const server = await memoryServer(bare);
const browser = await launchBrowser();
try {
  await ours(browser.context, project, file);  // warm the browser and the file cache for both
  await floor(browser.context, server.url);
  const a = [], b = [], rss = [];
  for (let i = 0; i < runs; i++) {
    await writeFile(file, text);
    const r = await ours(browser.context, project, file);
    a.push(r.ms);
    rss.push(r.rss);
    b.push(await floor(browser.context, server.url));
  }
  const mine = median(a), base = median(b);
  console.log(`talvoro: typed text shown ${mine.toFixed(0)} ms after start (median of ${runs}, 2,000-line file restored)`);
  console.log(`bare editor page: typed text shown ${base.toFixed(0)} ms after start (median of ${runs})`);
  console.log(`back end resident memory after start: ${median(rss).toFixed(1)} MiB (target ${rssTarget} MB)`);
  console.log(`ratio ${(mine / base).toFixed(2)} (target ${target})`);
} finally {
  await browser.close();
  await server.close();
  await rm(work, { recursive: true, force: true });
}

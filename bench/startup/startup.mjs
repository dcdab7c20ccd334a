// Start-up: wall time from starting the program to the page's first bound call answered, in
// headless Chromium, against the same page served from memory by a static server that is
// already listening (the floor: there the time runs to the page's first call, since nothing can
// answer it).
//
//   node bench/startup/startup.mjs BINARY PAGE_DIR [RUNS]
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

import { launchBrowser, tempDir } from '../../e2e/harness.mjs';
import { median, memoryServer } from '../lib/pages.mjs';

const [binary, pageDir, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 7);
const target = 1.3;

// Milliseconds since the epoch at which the page set the given mark.
async function markTime(page, name) {
  await page.waitForFunction((n) => performance.getEntriesByName(n).length > 0, name, { timeout: 30000, polling: 5 });
  return page.evaluate((n) => performance.timeOrigin + performance.getEntriesByName(n)[0].startTime, name);
}

async function ours(context) {
  const home = await tempDir('bench');
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: `${home}/.config` };
  delete env.DISPLAY;
  const t0 = performance.timeOrigin + performance.now();
  const child = spawn(binary, ['--serve', '--port', '0'], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolve) => createInterface({ input: child.stdout }).once('line', resolve));
  const url = line.replace(/^talvoro: /, '');
  const page = await context.newPage();
  await page.goto(url);
  const t1 = await markTime(page, 'talvoro:first-answer');
  await page.close();
  child.kill('SIGTERM');
  await new Promise((r) => child.on('exit', r));
  return t1 - t0;
}

async function floor(context, url) {
  const t0 = performance.timeOrigin + performance.now();
  const page = await context.newPage();
  await page.goto(url);
  const t1 = await markTime(page, 'talvoro:first-call');
  await page.close();
  return t1 - t0;
}

const server = await memoryServer(pageDir);
const browser = await launchBrowser();
try {
  await ours(browser.context);  // warm the browser and the file cache for both
  await floor(browser.context, server.url);
  const a = [], b = [];
  for (let i = 0; i < runs; i++) {
    a.push(await ours(browser.context));
    b.push(await floor(browser.context, server.url));
  }
  const mine = median(a), base = median(b);
  console.log(`talvoro: first bound call answered after ${mine.toFixed(0)} ms (median of ${runs})`);
  console.log(`in-memory static server: first call made after ${base.toFixed(0)} ms (median of ${runs})`);
  console.log(`ratio ${(mine / base).toFixed(2)} (target ${target})`);
} finally {
  await browser.close();
  await server.close();
}

// 100 MB of text through an integrated terminal into the page's emulator, from pressing Enter on
// "cat" to the last line drawn, against the same emulator in a bare page writing the same bytes
// from memory, with the columns, rows, font and focus our terminal has; prints the longest
// main-thread task of our page while the text streams in.
//   node bench/termpage/termpage.mjs path/to/talvoro [MEGABYTES]
import { mkdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { launchBrowser, tempDir } from '../../e2e/harness.mjs';
import { buildBarePage, memoryServer, startOurs } from '../lib/pages.mjs';

const binary = process.argv[2] ?? 'build/release/talvoro';
const megabytes = Number(process.argv[3] ?? 100);
const TARGET = 1.3;
const MARK = 'TERMPAGE-END';

const work = await tempDir('termpage');
const project = join(work, 'project');
await mkdir(project);
const line = `${'0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ '.repeat(1)}`;
const lines = Math.ceil((megabytes * 1024 * 1024) / (line.length + 8));
const parts = [];
for (let i = 0; i < lines; i++) parts.push(`${String(i).padStart(7, '0')} ${line}`);
parts.push(MARK);
const data = `${parts.join('\n')}\n`;
await writeFile(join(project, 'data.txt'), data);
console.log(`text: ${(data.length / 1048576).toFixed(1)} MiB in ${lines} lines`);

// The emulator shows a row once it is drawn: the clock stops at the first frame holding the mark.
const drawn = (page) => page.evaluate((mark) => new Promise((resolve) => {
  const look = () => {
    const rows = document.querySelectorAll('.xterm-rows > div');
    for (const row of rows) if (row.textContent.startsWith(mark)) { resolve(performance.now()); return; }
    requestAnimationFrame(look);
  };
  look();
}), MARK);

// Our page with its terminal open and focused, as the user would type into it.
async function openTerminal(browser, ours, initScript) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  if (initScript) await page.addInitScript(initScript);
  await page.goto(ours.url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
  await page.keyboard.press('Alt+F12');
  await page.waitForFunction(() => document.activeElement?.closest('.xterm'));
  await page.waitForTimeout(1000);
  return page;
}

const browser = await launchBrowser();
let floorMs;
let oursMs;
let longest = 0;
let cells;
try {
  // ---- the floor, drawing the cells of our terminal in its font
  const first = await startOurs(binary, project, null);
  try {
    const page = await openTerminal(browser, first);
    // The shell knows its terminal's size; the page's styles know the font.
    await page.keyboard.type('stty size\n');
    const size = await page.waitForFunction(() => {
      for (const row of document.querySelectorAll('.term-host:not([hidden]) .xterm-rows > div')) {
        const m = /^\s*(\d+) (\d+)\s*$/.exec(row.textContent);
        if (m) return [Number(m[1]), Number(m[2])];
      }
      return null;
    });
    const [rows, cols] = await size.jsonValue();
    const style = await page.evaluate(() => {
      const s = getComputedStyle(document.querySelector('.term-host:not([hidden]) .xterm-rows'));
      return { font: s.fontFamily, size: parseFloat(s.fontSize) };
    });
    cells = { rows, cols, ...style };
    await page.close();
  } finally {
    await first.stop();
  }
  const bare = join(work, 'bare');
  await buildBarePage(bare, new URL('./bare_term.js', import.meta.url).pathname, { 'data.txt': data });
  const server = await memoryServer(bare);
  const floorPage = await browser.context.newPage();
  await floorPage.setViewportSize({ width: 1280, height: 800 });
  await floorPage.goto(`${server.url}?${new URLSearchParams({ cols: cells.cols, rows: cells.rows, font: cells.font, size: cells.size })}`);
  await floorPage.waitForFunction(() => window.benchReady === true, null, { timeout: 120000 });
  const done = drawn(floorPage);
  const t0 = await floorPage.evaluate(() => { const t = performance.now(); void window.benchWrite(); return t; });
  floorMs = (await done) - t0;
  await floorPage.close();
  await server.close();

  // ---- ours: a terminal of the page, the file printed by cat
  const ours = await startOurs(binary, project, null);
  try {
    const page = await openTerminal(browser, ours, () => {
      window.longestTask = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.longestTask = Math.max(window.longestTask, e.duration);
      }).observe({ type: 'longtask', buffered: false });
    });
    await page.keyboard.type('cat data.txt');
    await page.evaluate(() => { window.longestTask = 0; });
    const done = drawn(page);
    const t0 = await page.evaluate(() => performance.now());
    await page.keyboard.press('Enter');
    oursMs = (await done) - t0;
    longest = await page.evaluate(() => window.longestTask);
    await page.close();
  } finally {
    await ours.stop();
  }
} finally {
  await browser.close();
  await rm(work, { recursive: true, force: true });
}

console.log(`both terminals: ${cells.cols} x ${cells.rows} cells, ${cells.size}px ${cells.font}`);
console.log(`bare emulator writing from memory: ${(floorMs / 1000).toFixed(2)} s`);
console.log(`ours through a terminal:           ${(oursMs / 1000).toFixed(2)} s`);
// The browser reports only tasks of 50 ms or more.
const longestText = longest > 0 ? `${longest.toFixed(0)} ms` : 'none of 50 ms or more';
console.log(`longest main-thread task of our page: ${longestText} (goal under 100 ms)`);
console.log(`ratio ${(oursMs / floorMs).toFixed(2)} (target ${TARGET})`);

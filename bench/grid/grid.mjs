// A result of 100,000 rows of 10 columns (an SQLite table) run from a SQL file with Ctrl+Enter,
// until the results grid shows its first rows, then scrolled end to end; against the same query
// sent from a WebSocket client in the same tab and its rows drawn into a plain virtualised table
// of that page, scrolled the same way. Prints the time to first rows (the ratio) and the longest
// main-thread task while scrolling, for both; medians of alternating rounds.
//   node bench/grid/grid.mjs path/to/talvoro [ROWS]
import { execFileSync } from 'node:child_process';
import { rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { bareBridge, launchBrowser, tempDir } from '../../e2e/harness.mjs';
import { median, startOurs } from '../lib/pages.mjs';

const binary = process.argv[2] ?? 'build/release/talvoro';
const ROWS = Number(process.argv[3] ?? 100000);
const ROUNDS = 3;
const SCROLL_STEPS = 300;
const TARGET = 1.3;
const SQL = 'select * from big';

const work = await tempDir('gridbench');
const dbFile = join(work, 'big.sqlite');
execFileSync('python3', ['-c', `
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table big (id integer primary key, name text, city text, amount real, qty integer, code text, flag integer, note text, created text, tag text)')
c.executemany('insert into big values (?,?,?,?,?,?,?,?,?,?)', ((i, 'name %d' % i, 'city %d' % (i % 97), i * 1.25, i % 1000, 'C%06d' % i, i % 2, 'a note for row %d' % i, '2024-01-%02d 10:00:00' % (i % 28 + 1), 't%d' % (i % 13)) for i in range(1, int(sys.argv[2]) + 1)))
c.commit()
`, dbFile, String(ROWS)]);
const sqlFile = join(work, 'q.sql');
await writeFile(sqlFile, `${SQL};\n`);

const ours = await startOurs(binary, work, sqlFile);
const { port, token } = (() => {
  const u = new URL(ours.url);
  return { port: Number(u.port), token: u.searchParams.get('token') };
})();
const bridge = await bareBridge(port, token);
const saved = await bridge.call('DBSaveConnection', [{ id: '', name: 'big', driver: 'sqlite', file: dbFile, hasPassword: false }, '', false]);
const connId = saved.result?.id;
if (!connId) throw new Error(`DBSaveConnection: ${JSON.stringify(saved)}`);
await bridge.call('DBSetFileConnection', [sqlFile, connId]);
bridge.close();

const browser = await launchBrowser();
const results = { ours: [], floor: [], oursTask: [], floorTask: [] };
try {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.addInitScript(() => {
    window.longestTask = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.longestTask = Math.max(window.longestTask, e.duration);
    }).observe({ type: 'longtask', buffered: false });
  });
  await page.goto(ours.url);
  // Restored in full before it is left, so the state it saves still holds the SQL file.
  await page.waitForFunction(() => document.querySelector('#sb-db')?.textContent === 'big', null, { timeout: 120000 });
  // The token's address answers with the page at "/"; asked again with the raised limit.
  await page.goto(`http://127.0.0.1:${port}/?rowLimit=${ROWS}`);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
  await page.waitForFunction(() => document.querySelector('#sb-db')?.textContent === 'big', null, { timeout: 120000 })

  // Scrolls a scroller from top to bottom in STEPS frames (a screenful at a time would take
  // minutes at 60 frames a second); resolves with the longest task meanwhile.
  const scrollScript = (selector) => page.evaluate(async ({ sel, steps }) => {
    const box = document.querySelector(sel);
    box.scrollTop = 0;
    await new Promise((r) => requestAnimationFrame(() => r()));
    window.longestTask = 0;
    const step = Math.max(box.clientHeight, (box.scrollHeight - box.clientHeight) / steps);
    while (box.scrollTop + box.clientHeight < box.scrollHeight - 1) {
      box.scrollTop += step;
      await new Promise((r) => requestAnimationFrame(() => r()));
    }
    await new Promise((r) => setTimeout(r, 100));
    return window.longestTask;
  }, { sel: selector, steps: SCROLL_STEPS });

  const oursRound = async () => {
    await page.click('.monaco-editor .view-lines');
    await page.evaluate((rows) => {
      window.benchFirst = new Promise((resolve) => {
        window.addEventListener('keydown', () => (window.benchKey = performance.now()), { capture: true, once: true });
        const look = () => {
          const status = document.querySelector('#db-status')?.textContent ?? '';
          if (status.startsWith(`${rows} fila(s)`) && document.querySelector('#db-grid td[data-ri="0"]')) {
            requestAnimationFrame(() => resolve(performance.now() - window.benchKey));
            return;
          }
          requestAnimationFrame(look);
        };
        look();
      });
    }, ROWS);
    await page.keyboard.press('Control+Enter');
    const ms = await page.evaluate(() => window.benchFirst);
    const task = await scrollScript('#db-grid');
    const last = await page.evaluate(() => document.querySelector('#db-grid tbody tr:nth-last-child(1) td')?.textContent
      ?? document.querySelector('#db-grid tbody tr:nth-last-child(2) td')?.textContent);
    if (Number(last) !== ROWS) throw new Error(`the grid ends at row ${last}, not ${ROWS}`);
    return { ms, task };
  };

  // The floor: the same query over a socket of its own, its rows in a table that draws only
  // the rows in sight, in a box the size of the grid.
  const floorRound = () => page.evaluate(async ({ id, sql, rows }) => {
    window.benchSocket ??= await new Promise((resolve) => {
      const ws = new WebSocket(`ws://${location.host}/bridge`);
      ws.onopen = () => resolve(ws);
    });
    const grid = document.querySelector('#db-grid').getBoundingClientRect();
    document.querySelector('#bench-floor')?.remove();
    const box = document.createElement('div');
    box.id = 'bench-floor';
    Object.assign(box.style, { position: 'fixed', left: `${grid.left}px`, top: `${grid.top}px`, width: `${grid.width}px`, height: `${grid.height}px`, overflow: 'auto', background: '#222', zIndex: 99, font: '12px monospace' });
    document.body.append(box);
    const ws = window.benchSocket;
    const callId = Math.floor(Math.random() * 1e9);
    const start = performance.now();
    const result = await new Promise((resolve) => {
      ws.onmessage = (m) => {
        const answer = JSON.parse(m.data);
        if (answer.id === callId) resolve(answer.result);
      };
      ws.send(JSON.stringify({ id: callId, op: 'DBQuery', args: [id, sql, rows] }));
    });
    const ROW = 22;
    const table = document.createElement('table');
    const body = document.createElement('tbody');
    const head = document.createElement('thead');
    head.innerHTML = '<tr></tr>';
    for (const c of ['#', ...result.columns]) {
      const th = document.createElement('th');
      th.textContent = c;
      head.firstChild.append(th);
    }
    table.append(head, body);
    box.append(table);
    const draw = () => {
      const from = Math.max(0, Math.floor(box.scrollTop / ROW) - 20);
      const to = Math.min(result.rows.length, Math.ceil((box.scrollTop + box.clientHeight) / ROW) + 20);
      const trs = [];
      const pad = (n) => { const tr = document.createElement('tr'); tr.style.height = `${n * ROW}px`; return tr; };
      if (from) trs.push(pad(from));
      for (let i = from; i < to; i++) {
        const tr = document.createElement('tr');
        tr.style.height = `${ROW}px`;
        const num = document.createElement('td');
        num.textContent = String(i + 1);
        tr.append(num);
        for (const v of result.rows[i]) {
          const td = document.createElement('td');
          td.textContent = v ?? 'NULL';
          tr.append(td);
        }
        trs.push(tr);
      }
      if (to < result.rows.length) trs.push(pad(result.rows.length - to));
      body.replaceChildren(...trs);
    };
    box.addEventListener('scroll', draw);
    draw();
    await new Promise((r) => requestAnimationFrame(() => r()));
    return performance.now() - start;
  }, { id: connId, sql: SQL, rows: ROWS });

  // A taller panel, as a user looking at a large result would have it.
  await page.evaluate(() => document.documentElement.style.setProperty('--panel-h', '420px'));
  for (let round = 0; round < ROUNDS; round++) {
    const o = await oursRound();
    console.error(`round ${round + 1}: grid ${o.ms.toFixed(0)} ms, longest task ${o.task.toFixed(0)} ms`);
    results.ours.push(o.ms);
    results.oursTask.push(o.task);
    results.floor.push(await floorRound());
    results.floorTask.push(await scrollScript('#bench-floor'));
    await page.evaluate(() => document.querySelector('#bench-floor')?.remove());
  }
  await page.close();
} finally {
  await browser.close();
  await ours.stop();
  await rm(work, { recursive: true, force: true });
}

const fmt = (ms) => `${ms.toFixed(0)} ms`;
console.log(`${ROWS} rows x 10 columns, medians of ${ROUNDS} rounds`);
console.log(`plain virtualised table: first rows ${fmt(median(results.floor))}, longest task scrolling ${fmt(median(results.floorTask))}`);
console.log(`results grid:            first rows ${fmt(median(results.ours))}, longest task scrolling ${fmt(median(results.oursTask))}`);
console.log(`ratio ${(median(results.ours) / median(results.floor)).toFixed(2)} (target ${TARGET})`);

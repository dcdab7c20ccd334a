// The version-control view on the repository of bench/git (50,000 committed files, 500 of them
// modified): from a change on disk and a press of the view's refresh button to the view redrawn
// with the new list, against `git status --porcelain=v2 -z` alone in the same repository;
// medians of alternating rounds. Then the change gutter on a 30,000-line file (the largest that
// gets marks): the time of its comparison after each keystroke, p50 and p95 (goal under 16 ms
// at p95). The gutter waits 300 ms after the last key before it compares; that pause is not
// counted.
//
//   node bench/scmview/scmview.mjs BINARY [REPO]   (REPO: bench/git's, made here when missing)
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { appendFile, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launchBrowser, tempDir } from '../../e2e/harness.mjs';
import { median, percentile, startOurs } from '../lib/pages.mjs';

const [binary, repoArg] = process.argv.slice(2);
if (!binary) {
  console.error('usage: scmview.mjs BINARY [REPO]');
  process.exit(2);
}
const repo = repoArg ?? join(tmpdir(), 'talvoro-bench-git');
const FILES = 50000;
const MODIFIED = 500;
const ROUNDS = 11;
const KEYS = 40;
const GUTTER_LINES = 30000;

const git = (cwd, ...args) => execFileSync('git', args, { cwd, stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 28 });
// The same layout and marker as bench/git's generator, so either benchmark makes it for both.
const relOf = (i) => `src/mod${Math.floor(i / 1000)}/pkg${Math.floor(i / 100) % 10}/file${i}.txt`;

async function ensureRepo() {
  if (existsSync(join(repo, '.git', 'talvoro-bench-complete'))) return;
  console.log(`making ${repo} (${FILES} files)…`);
  await rm(repo, { recursive: true, force: true });
  for (let i = 0; i < FILES; i++) {
    const file = join(repo, relOf(i));
    if (i % 100 === 0) await mkdir(join(file, '..'), { recursive: true });
    await writeFile(file, `line one of file ${i}\nline two\nline three\n`);
  }
  git(repo, 'init', '-q');
  git(repo, 'add', '-A');
  git(repo, '-c', 'user.name=Bench', '-c', 'user.email=bench@example.com', '-c', 'commit.gpgsign=false', 'commit', '-q', '-m', 'generated');
  for (let k = 0; k < MODIFIED; k++) await appendFile(join(repo, relOf(k * (FILES / MODIFIED))), 'changed\n');
  await writeFile(join(repo, '.git', 'talvoro-bench-complete'), '');
}

function plainStatus() {
  const start = performance.now();
  const run = spawnSync('git', ['status', '--porcelain=v2', '-z'], { cwd: repo, maxBuffer: 1 << 28 });
  if (run.status !== 0) throw new Error(`git status failed: ${run.stderr}`);
  return performance.now() - start;
}

async function statusRounds(browser) {
  // A file outside the 500: each round adds a change to it or takes it away again.
  const toggled = join(repo, relOf(1));
  const original = await readFile(toggled, 'utf8');
  const ours = await startOurs(binary, repo, null);
  try {
    const page = await browser.context.newPage();
    await page.goto(ours.url);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
    await page.keyboard.press('Alt+0');
    await page.waitForSelector('.git-section[data-group="changes"]', { timeout: 120000 });

    // Ours: from the press of the refresh button until the frame after the changes group shows
    // the new count. A round that some other refresh overtook is done again.
    const view = (expected) => page.evaluate((count) => new Promise((resolve) => {
      const counted = () => document.querySelector('.git-section[data-group="changes"] .git-count')?.textContent === String(count);
      if (counted()) return resolve(null);
      const lists = document.querySelector('#git-lists');
      const start = performance.now();
      new MutationObserver((_, observer) => {
        if (!counted()) return;
        observer.disconnect();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start)));
      }).observe(lists, { childList: true, subtree: true });
      document.querySelector('#view-git [data-cmd="git.refresh"]').click();
    }), expected);

    // The bound operation alone, from a WebSocket client of its own in the same tab.
    const call = () => page.evaluate(async (root) => {
      window.benchSocket ??= await new Promise((resolve) => {
        const ws = new WebSocket(`ws://${location.host}/bridge`);
        ws.onopen = () => resolve(ws);
      });
      const ws = window.benchSocket;
      const id = Math.floor(Math.random() * 1e9);
      const start = performance.now();
      await new Promise((resolve) => {
        ws.onmessage = (m) => {
          if (JSON.parse(m.data).id === id) resolve();
        };
        ws.send(JSON.stringify({ id, op: 'GitStatus', args: [root] }));
      });
      return performance.now() - start;
    }, repo);

    const viewMs = [];
    const floorMs = [];
    const callMs = [];
    let changed = false;
    const settle = () => new Promise((resolve) => setTimeout(resolve, 700));
    for (let i = -1; i < ROUNDS; ) {
      changed = !changed;
      await writeFile(toggled, changed ? `${original}bench\n` : original);
      const ms = await view(changed ? MODIFIED + 1 : MODIFIED);
      await settle();
      const floor = plainStatus();
      await settle();
      const alone = await call();
      await settle();
      if (ms === null) continue;
      if (i >= 0) {
        viewMs.push(ms);
        floorMs.push(floor);
        callMs.push(alone);
      }
      i++;
    }
    await page.close();
    return { view: median(viewMs), floor: median(floorMs), call: median(callMs) };
  } finally {
    await writeFile(toggled, original);
    await ours.stop();
  }
}

async function gutterRounds(browser) {
  const dir = await tempDir('gutter');
  const file = join(dir, 'big.txt');
  const text = Array.from({ length: GUTTER_LINES }, (_, i) => `line ${i + 1} of the committed text`).join('\n');
  // No final line break: the editor would count the empty line after it as line 30,001.
  await writeFile(file, text);
  git(dir, 'init', '-q');
  git(dir, 'add', '-A');
  git(dir, '-c', 'user.name=Bench', '-c', 'user.email=bench@example.com', 'commit', '-q', '-m', 'big');
  // A few changes spread over the file, as a file being worked on has.
  const lines = text.split('\n');
  for (const at of [10, 9000, 21000]) lines[at] = `${lines[at]} edited`;
  await writeFile(file, lines.join('\n'));
  const ours = await startOurs(binary, dir, file);
  try {
    const page = await browser.context.newPage();
    await page.goto(ours.url);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
    await page.waitForFunction(() => performance.getEntriesByName('talvoro.gutter').length > 0, null, { timeout: 60000 });
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+Home');
    const times = [];
    for (let i = 0; i < KEYS; i++) {
      const before = await page.evaluate(() => performance.getEntriesByName('talvoro.gutter').length);
      await page.keyboard.press(i % 2 ? 'Backspace' : 'x');
      await page.waitForFunction((n) => performance.getEntriesByName('talvoro.gutter').length > n, before);
      times.push(await page.evaluate(() => performance.getEntriesByName('talvoro.gutter').at(-1).duration));
    }
    await page.close();
    return { p50: percentile(times, 50), p95: percentile(times, 95) };
  } finally {
    await ours.stop();
    await rm(dir, { recursive: true, force: true });
  }
}

await ensureRepo();
const browser = await launchBrowser();
try {
  const status = await statusRounds(browser);
  const gutter = await gutterRounds(browser);
  const fmt = (ms) => `${ms.toFixed(1)} ms`;
  console.log(`git status --porcelain=v2 -z alone:         median ${fmt(status.floor)}`);
  console.log(`GitStatus call alone (WebSocket client):     median ${fmt(status.call)}`);
  console.log(`view, refresh pressed to the list redrawn:   median ${fmt(status.view)}`);
  console.log(`gutter on ${GUTTER_LINES} lines after a key:       p50 ${fmt(gutter.p50)}, p95 ${fmt(gutter.p95)} (goal p95 under 16 ms)`);
  console.log(`ratio ${(status.view / status.floor).toFixed(2)} (target 1.3)`);
} finally {
  await browser.close();
}

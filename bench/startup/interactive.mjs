// Start to interactive: wall time from starting the program until the editor shows a typed
// character, with a 2,000-line file restored from the saved state, in headless Chromium;
// against the bare editor page (the same editor library and file behind a static file server).
// Also reports the back end's resident memory once the page has started.
//
//   node bench/startup/interactive.mjs BINARY [RUNS]
import { spawn } from 'node:child_process';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { launchBrowser, tempDir } from '../../e2e/harness.mjs';

const [binary, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 7);
const target = 1.5;
const rssTarget = 40;
const frontend = new URL('../../frontend/', import.meta.url).pathname;
const require = createRequire(join(frontend, 'package.json'));

function bigFile() {
  const lines = ['package main', '', 'import "fmt"', ''];
  for (let i = 0; lines.length < 2000; i++) {
    lines.push(`func f${i}(a, b int) int {`, `\tfmt.Println("line", a+b, ${i})`, `\treturn a*b + ${i}`, '}', '');
  }
  return `${lines.slice(0, 2000).join('\n')}\n`;
}

function freePort() {
  return new Promise((resolve) => {
    const s = createServer().listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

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
  const home = await tempDir('bench');
  const configDir = join(home, '.config', 'talvoro');
  await mkdir(configDir, { recursive: true });
  const state = { folders: [project], activeFolder: project, openFiles: [file], active: file };
  await writeFile(join(configDir, 'state.json'), JSON.stringify(state));
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config') };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const t0 = performance.now();
  const child = spawn(binary, ['--serve', '--port', '0'], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolve) => createInterface({ input: child.stdout }).once('line', resolve));
  const page = await context.newPage();
  await page.goto(line.replace(/^talvoro: /, ''));
  await untilTypingShows(page);
  const ms = performance.now() - t0;
  await page.waitForSelector('body[data-ready="true"]');
  const rss = await rssMiB(child.pid);
  await page.close();
  child.kill('SIGTERM');
  await new Promise((r) => child.on('exit', r));
  await rm(home, { recursive: true, force: true });
  return { ms, rss };
}

async function floor(context, pageDir) {
  const port = await freePort();
  const t0 = performance.now();
  const child = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '-d', pageDir],
    { stdio: ['ignore', 'ignore', 'ignore'] });
  const page = await context.newPage();
  for (;;) {
    try { await page.goto(`http://127.0.0.1:${port}/`); break; } catch { await new Promise((r) => setTimeout(r, 5)); }
  }
  await untilTypingShows(page);
  const ms = performance.now() - t0;
  await page.close();
  child.kill('SIGTERM');
  await new Promise((r) => child.on('exit', r));
  return ms;
}

// The bare page: the editor library bundled the way the real page bundles it.
async function buildBarePage(dir, text) {
  const esbuild = require('esbuild');
  const assets = join(dir, 'assets');
  await mkdir(assets, { recursive: true });
  const common = { absWorkingDir: frontend, bundle: true, minify: true, format: 'esm', target: ['es2022'],
    logLevel: 'warning', outdir: assets };
  await esbuild.build({ ...common, entryPoints: { bare: new URL('bare.js', import.meta.url).pathname },
    loader: { '.ttf': 'file' }, assetNames: '[name]-[hash]', publicPath: '/assets' });
  await esbuild.build({ ...common, entryPoints: { 'editor.worker': 'monaco-editor/esm/vs/editor/editor.worker.js' } });
  await writeFile(join(dir, 'index.html'), '<!doctype html><html><head><meta charset="utf-8">'
    + '<link rel="stylesheet" href="/assets/bare.css"><script type="module" src="/assets/bare.js"></script></head>'
    + '<body style="margin:0;background:#1e1f22"><div id="editor" style="width:100vw;height:100vh"></div></body></html>');
  await writeFile(join(dir, 'big.go'), text);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const work = await tempDir('interactive');
const project = join(work, 'project');
const bare = join(work, 'bare');
await mkdir(project);
const text = bigFile();
const file = join(project, 'big.go');
await writeFile(file, text);
await buildBarePage(bare, text);
const browser = await launchBrowser();
try {
  await ours(browser.context, project, file);  // warm the browser and the file cache for both
  await floor(browser.context, bare);
  const a = [], b = [], rss = [];
  for (let i = 0; i < runs; i++) {
    await writeFile(file, text);
    const r = await ours(browser.context, project, file);
    a.push(r.ms);
    rss.push(r.rss);
    b.push(await floor(browser.context, bare));
  }
  const mine = median(a), base = median(b);
  console.log(`talvoro: typed text shown ${mine.toFixed(0)} ms after start (median of ${runs}, 2,000-line file restored)`);
  console.log(`bare editor page: typed text shown ${base.toFixed(0)} ms after start (median of ${runs})`);
  console.log(`back end resident memory after start: ${median(rss).toFixed(1)} MiB (target ${rssTarget} MB)`);
  console.log(`ratio ${(mine / base).toFixed(2)} (target ${target})`);
} finally {
  await browser.close();
  await rm(work, { recursive: true, force: true });
}

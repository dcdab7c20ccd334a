// Desktop window: from starting the program under a virtual X server until the editor shows a
// character typed into it, with a 2,000-line file restored from the saved state, against the
// same bare editor page loaded by a minimal WebKitGTK program (bare_window) from an in-memory
// static server that is already listening. Warm starts (the web engine's cache kept from the
// previous start) are the medians of the runs; one cold start (fresh cache) is shown as well,
// with the resident memory of all the window's processes.
//
//   node --experimental-websocket bench/desktop/desktop.mjs BINARY BARE_WINDOW [RUNS]
import { spawn, execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { tempDir } from '../../e2e/harness.mjs';
import { buildBarePage, goFile, median, memoryServer } from '../lib/pages.mjs';
import { connectInspector } from './inspector.mjs';

const [binary, bareWindow, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 7);
const target = 1.3;
const run = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function startXvfb() {
  let n = 90;
  while (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) n++;
  const child = spawn('Xvfb', [`:${n}`, '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
  while (!existsSync(`/tmp/.X11-unix/X${n}`)) await sleep(10);
  return { display: `:${n}`, stop: () => child.kill() };
}

// Resident memory of a process and all its descendants, in MiB.
async function treeRssMiB(root) {
  const parents = new Map();
  for (const pid of (await readdir('/proc')).filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
      parents.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone */ }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) for (const [pid, ppid] of parents) if (ppid === tree[i]) tree.push(pid);
  let kb = 0;
  for (const pid of tree) {
    try { kb += Number(/VmRSS:\s+(\d+) kB/.exec(await readFile(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0); } catch { /* gone */ }
  }
  return kb / 1024;
}

const firstLine = "document.querySelector('#editor .view-lines')?.textContent?.includes('package\\u00a0main') === true";
const typed = "document.querySelector('#editor .view-lines')?.textContent?.includes('Z') === true";

function freePort() {
  return new Promise((resolve) => {
    const s = createServer().listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

// One start: the program's own time from its start to the typed character shown.
async function start(command, args, env, display) {
  const address = `127.0.0.1:${await freePort()}`;
  const t0 = Date.now();
  const child = spawn(command, args, { env: { ...env, DISPLAY: display, WEBKIT_INSPECTOR_HTTP_SERVER: address },
    stdio: ['ignore', 'ignore', process.env.BENCH_DEBUG ? 'inherit' : 'ignore'] });
  const exited = new Promise((r) => child.on('exit', r));
  const deadline = t0 + 120000;
  const page = await connectInspector(address, deadline);
  await page.until(firstLine, deadline);
  const xenv = { ...process.env, DISPLAY: display };
  await run('xdotool', ['mousemove', '700', '400', 'click', '1'], { env: xenv });
  await run('xdotool', ['key', 'Z'], { env: xenv });
  await page.until(typed, deadline);
  const ms = Date.now() - t0;
  const rss = await treeRssMiB(child.pid);
  page.close();
  child.kill('SIGTERM');
  await exited;
  return { ms, rss };
}

const work = await tempDir('desktop');
const project = join(work, 'project');
await mkdir(project);
const text = goFile(2000);
const file = join(project, 'big.go');
await writeFile(file, text);
await buildBarePage(join(work, 'bare'), new URL('../lib/bare.js', import.meta.url).pathname, { 'big.go': text });
const server = await memoryServer(join(work, 'bare'));
const x = await startXvfb();

async function ours(cache) {
  const home = await tempDir('desktop-home');
  const configDir = join(home, '.config', 'talvoro');
  await mkdir(configDir, { recursive: true });
  const state = { folders: [project], activeFolder: project, openFiles: [file], active: file };
  await writeFile(join(configDir, 'state.json'), JSON.stringify(state));
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'), XDG_CACHE_HOME: cache };
  try {
    return await start(binary, [], env, x.display);
  } finally {
    await rm(home, { recursive: true, force: true });
  }
}

async function bare(cache) {
  const env = { ...process.env, HOME: work, XDG_CACHE_HOME: cache };
  return start(bareWindow, [server.url], env, x.display);
}

try {
  const ourCache = join(work, 'cache-ours'), bareCache = join(work, 'cache-bare');
  const coldOurs = await ours(ourCache);
  const coldBare = await bare(bareCache);
  const a = [], b = [];
  for (let i = 0; i < runs; i++) {
    await writeFile(file, text);
    a.push(await ours(ourCache));
    b.push(await bare(bareCache));
  }
  const mine = median(a.map((r) => r.ms)), base = median(b.map((r) => r.ms));
  console.log(`cold start (fresh cache): talvoro ${coldOurs.ms} ms, bare window ${coldBare.ms} ms`);
  console.log(`talvoro: typed text shown ${mine} ms after start (median of ${runs}, 2,000-line file restored)`);
  console.log(`bare WebKitGTK window: typed text shown ${base} ms after start (median of ${runs})`);
  console.log(`resident memory of all the window's processes: talvoro ${median(a.map((r) => r.rss)).toFixed(0)} MiB, `
    + `bare window ${median(b.map((r) => r.rss)).toFixed(0)} MiB`);
  console.log(`ratio ${(mine / base).toFixed(2)} (target ${target})`);
} finally {
  x.stop();
  await server.close();
  await rm(work, { recursive: true, force: true });
}

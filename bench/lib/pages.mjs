// What the page benchmarks share: the generated Go file, the bare editor page they measure
// against, the in-memory static server that serves it, and the start of our own program.
import { spawn } from 'node:child_process';
import { mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { join, relative } from 'node:path';
import { createInterface } from 'node:readline';

import { tempDir } from '../../e2e/harness.mjs';

const frontend = new URL('../../frontend/', import.meta.url).pathname;
const require = createRequire(join(frontend, 'package.json'));

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
export const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.ceil((p / 100) * s.length) - 1)];
};

/** A Go file of `count` lines (short functions), ending in a line feed; `note` lengthens lines. */
export function goFile(count, note = '') {
  const lines = ['package main', '', 'import "fmt"', ''];
  for (let i = 0; lines.length < count; i++) {
    lines.push(`func f${i}(a, b int) int {${note}`, `\tfmt.Println("line", a+b, ${i})${note}`, `\treturn a*b + ${i}${note}`, '}', '');
  }
  return `${lines.slice(0, count).join('\n')}\n`;
}

/**
 * Builds the bare editor page into `dir`: `entry` (a script beside the benchmark) bundled with
 * the editor library the way the real page bundles it, plus the editor worker, plus `files`
 * (name -> text) at the top.
 */
export async function buildBarePage(dir, entry, files = {}) {
  const esbuild = require('esbuild');
  const assets = join(dir, 'assets');
  await mkdir(assets, { recursive: true });
  // Entries beside a benchmark find the page's packages where the page does.
  const common = { absWorkingDir: frontend, bundle: true, minify: true, format: 'esm', target: ['es2022'],
    logLevel: 'warning', outdir: assets, nodePaths: [join(frontend, 'node_modules')] };
  await esbuild.build({ ...common, entryPoints: { bare: entry }, loader: { '.ttf': 'file' },
    assetNames: '[name]-[hash]', publicPath: '/assets' });
  await esbuild.build({ ...common, entryPoints: { 'editor.worker': 'monaco-editor/esm/vs/editor/editor.worker.js' } });
  await writeFile(join(dir, 'index.html'), '<!doctype html><html><head><meta charset="utf-8">'
    + '<link rel="stylesheet" href="/assets/bare.css"><script type="module" src="/assets/bare.js"></script></head>'
    + '<body style="margin:0;background:#1e1f22"><div id="editor" style="width:100vw;height:100vh"></div></body></html>');
  for (const [name, text] of Object.entries(files)) await writeFile(join(dir, name), text);
}

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.ttf': 'font/ttf', '.woff': 'font/woff', '.woff2': 'font/woff2',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.json': 'application/json', '.go': 'text/plain; charset=utf-8' };

async function filesUnder(dir) {
  const out = [];
  for (const e of await readdir(dir, { withFileTypes: true, recursive: true })) {
    if (e.isFile()) out.push(join(e.parentPath ?? e.path, e.name));
  }
  return out;
}

/**
 * The floor's server: every file of `dir` held in memory and served with keep-alive and the
 * headers ours sends, already listening before the measured run starts. Resolves to
 * { server, url, close() }.
 */
export async function memoryServer(dir) {
  const files = new Map();
  for (const f of await filesUnder(dir)) files.set(`/${relative(dir, f)}`, await readFile(f));
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://x').pathname;
    const body = files.get(path === '/' ? '/index.html' : path);
    if (!body) { res.writeHead(404).end(); return; }
    const ext = path === '/' ? '.html' : path.slice(path.lastIndexOf('.'));
    res.writeHead(200, { Server: 'talvoro', 'Content-Type': TYPES[ext] ?? 'application/octet-stream',
      'Cache-Control': 'no-store', 'Content-Length': body.length });
    res.end(body);
  });
  server.keepAliveTimeout = 60000;
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    server,
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  };
}

/**
 * Starts `talvoro --serve` with a fresh config folder whose saved state restores `project` and,
 * unless null, `file` in it; resolves to { url, child, stop() }.
 */
export async function startOurs(binary, project, file) {
  const home = await tempDir('bench');
  const configDir = join(home, '.config', 'talvoro');
  await mkdir(configDir, { recursive: true });
  const state = { folders: [project], activeFolder: project, openFiles: file ? [file] : [], active: file ?? '' };
  await writeFile(join(configDir, 'state.json'), JSON.stringify(state));
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config') };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(binary, ['--serve', '--port', '0'], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolve) => createInterface({ input: child.stdout }).once('line', resolve));
  return {
    url: line.replace(/^talvoro: /, ''),
    child,
    async stop() {
      child.kill('SIGTERM');
      await new Promise((r) => child.on('exit', r));
      await rm(home, { recursive: true, force: true });
    },
  };
}

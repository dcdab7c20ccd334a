// Builds the page into dist/: index.html at the top, everything else under dist/assets/, which
// the back end serves at /assets/. File names keep to the extensions the back end knows
// (html, js, css, ttf, woff, woff2, svg, png, json, map).
//
//   node build.mjs               minified build
//   node build.mjs --sourcemap   also writes .map files next to the scripts
//   node build.mjs --outdir DIR  builds into DIR instead of dist/ (each build folder of the
//                                back end keeps its own copy)

import * as esbuild from 'esbuild';
import { copyFile, mkdir, rm } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = dirname(fileURLToPath(import.meta.url));
const outArg = process.argv.indexOf('--outdir');
const dist = outArg > 0 ? resolve(process.argv[outArg + 1]) : join(root, 'dist');
const assets = join(dist, 'assets');
const sourcemap = process.argv.includes('--sourcemap');

const monacoEsm = 'monaco-editor/esm/vs';

// The editor library's workers, named as src/monaco.ts asks for them. The library starts them
// as module workers (the TypeScript worker relies on that: it reads import.meta).
const workers = {
  'editor.worker': `${monacoEsm}/editor/editor.worker.js`,
  'json.worker': `${monacoEsm}/language/json/json.worker.js`,
  'css.worker': `${monacoEsm}/language/css/css.worker.js`,
  'html.worker': `${monacoEsm}/language/html/html.worker.js`,
  'ts.worker': `${monacoEsm}/language/typescript/ts.worker.js`,
};

const common = {
  absWorkingDir: root,
  bundle: true,
  minify: true,
  sourcemap,
  target: ['es2022'],
  legalComments: 'none',
  logLevel: 'warning',
  outdir: assets,
};

const started = Date.now();
await rm(dist, { recursive: true, force: true });
await mkdir(assets, { recursive: true });

await Promise.all([
  esbuild.build({
    ...common,
    entryPoints: { main: 'src/main.ts' },
    format: 'esm',
    // Fonts and images referenced from style sheets become files of their own.
    loader: { '.ttf': 'file', '.woff': 'file', '.woff2': 'file', '.svg': 'file', '.png': 'file' },
    assetNames: '[name]-[hash]',
    publicPath: '/assets',
  }),
  esbuild.build({
    ...common,
    entryPoints: workers,
    format: 'esm',
  }),
]);

await copyFile(join(root, 'index.html'), join(dist, 'index.html'));
await copyFile(join(root, 'src/assets/logo.svg'), join(assets, 'logo.svg'));

console.log(`page built in ${((Date.now() - started) / 1000).toFixed(1)} s`);

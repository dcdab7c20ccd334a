// Builds the page into dist/: index.html at the top, everything else under dist/assets/, which
// the back end serves at /assets/. Every file under assets/ carries a hash of its content in its
// name, so the back end can let the web engine keep it across starts; index.html names them.
// File names keep to the extensions the back end knows (html, js, css, ttf, woff, woff2, svg,
// png, json, map).
//
//   node build.mjs               minified build
//   node build.mjs --sourcemap   also writes .map files next to the scripts
//   node build.mjs --outdir DIR  builds into DIR instead of dist/ (each build folder of the
//                                back end keeps its own copy)

import * as esbuild from 'esbuild';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = dirname(fileURLToPath(import.meta.url));
const outArg = process.argv.indexOf('--outdir');
const dist = outArg > 0 ? resolve(process.argv[outArg + 1]) : join(root, 'dist');
const assets = join(dist, 'assets');
const sourcemap = process.argv.includes('--sourcemap');

const monacoEsm = 'monaco-editor/esm/vs';

// The page's workers: the one that holds the back end's socket, and the editor library's, named
// as src/editor/monaco.ts asks for them. All start as module workers (the library's TypeScript
// worker relies on that: it reads import.meta).
const workers = {
  'socket.worker': 'src/platform/socket.worker.ts',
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

// The editor library's own texts (find widget, go to line, context menu, command list) in
// Spanish. The library ships its translations only for its AMD build, as one array indexed by
// the number that build gives each message; that build also keeps each message's English text
// beside its number. The ESM build we bundle asks for messages by key and English text, so the
// English text is the link: a plugin puts an English-to-Spanish table into the library's
// message module and makes its lookup use it.

const require = createRequire(import.meta.url);
const library = dirname(require.resolve('monaco-editor/package.json'));

// A JavaScript string literal as the AMD build writes them (single or double quotes, escapes).
const LITERAL = String.raw`"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'`;
const CALL = new RegExp(String.raw`\blocalize2?\((\d+),\s*(${LITERAL})`, 'g');

function unquote(literal) {
  if (literal[0] === '"') return JSON.parse(literal);
  return JSON.parse(`"${literal.slice(1, -1).replace(/\\'/g, "'").replace(/"/g, '\\"')}"`);
}

async function spanishTable() {
  const bundle = await readFile(join(library, 'dev/vs/editor/editor.main.js'), 'utf8');
  const messages = await readFile(join(library, 'dev/vs/nls.messages.es.js'), 'utf8');
  const start = messages.indexOf('[', messages.indexOf('_VSCODE_NLS_MESSAGES='));
  const end = messages.indexOf('];', start) + 1;
  const spanish = JSON.parse(messages.slice(start, end));
  const table = {};
  for (const [, index, literal] of bundle.matchAll(CALL)) {
    const english = unquote(literal);
    const text = spanish[Number(index)];
    // The first translation of a text shared by several messages serves them all.
    if (typeof text === 'string' && text !== english && !(english in table)) table[english] = text;
  }
  if (Object.keys(table).length < 1000) throw new Error('build: the editor library\'s messages were not found');
  return table;
}

// The two places of the message module where a message asked for by key is returned as given.
const PATCHES = [
  ['return _format(message, args);', 'return _format(SPANISH.get(message) ?? message, args);'],
  ['message = originalMessage;', 'message = SPANISH.get(originalMessage) ?? originalMessage;'],
];

function spanishEditorMessages() {
  return {
    name: 'spanish-editor-messages',
    setup(build) {
      build.onLoad({ filter: /monaco-editor[\\/]esm[\\/]vs[\\/]nls\.js$/ }, async (args) => {
        let source = await readFile(args.path, 'utf8');
        for (const [from, to] of PATCHES) {
          if (!source.includes(from)) throw new Error(`build: "${from}" is no longer in ${args.path}`);
          source = source.replace(from, to);
        }
        const table = JSON.stringify(await spanishTable());
        return { contents: `const SPANISH = new Map(Object.entries(${table}));\n${source}`, loader: 'js' };
      });
    },
  };
}

const started = Date.now();
await rm(dist, { recursive: true, force: true });
await mkdir(assets, { recursive: true });

// The workers first: the main bundle is told their hashed names.
const workerBuild = await esbuild.build({
  ...common,
  entryPoints: workers,
  entryNames: '[name]-[hash]',
  format: 'esm',
  metafile: true,
});
const workerNames = {};
for (const out of Object.keys(workerBuild.metafile.outputs).filter((o) => o.endsWith('.js'))) {
  workerNames[basename(out).replace(/-[A-Z0-9]+\.js$/, '')] = basename(out);
}

const mainBuild = await esbuild.build({
  ...common,
  entryPoints: { main: 'src/main.ts' },
  entryNames: '[name]-[hash]',
  format: 'esm',
  metafile: true,
  define: { __TALVORO_WORKERS__: JSON.stringify(workerNames) },
  // Fonts and images referenced from style sheets become files of their own.
  loader: { '.ttf': 'file', '.woff': 'file', '.woff2': 'file', '.svg': 'file', '.png': 'file' },
  assetNames: '[name]-[hash]',
  publicPath: '/assets',
  plugins: [spanishEditorMessages()],
});
// The page's own file names in index.html become the hashed names of the build.
const built = (pattern) => basename(Object.keys(mainBuild.metafile.outputs).find((o) => pattern.test(basename(o))));
const html = (await readFile(join(root, 'index.html'), 'utf8'))
  .replaceAll('/assets/main.css', `/assets/${built(/^main-.*\.css$/)}`)
  .replaceAll('/assets/main.js', `/assets/${built(/^main-.*\.js$/)}`)
  .replaceAll('/assets/logo.svg', `/assets/${built(/^logo-.*\.svg$/)}`);
await writeFile(join(dist, 'index.html'), html);

console.log(`page built in ${((Date.now() - started) / 1000).toFixed(1)} s`);

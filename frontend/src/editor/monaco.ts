// The code editor library with all its languages and language services. Its workers are
// separate bundles under /assets/; build.mjs names each after its content and passes the names
// in. A bundle built without them (the benchmarks' bare page) uses the plain names.

import * as monaco from 'monaco-editor';
import { installBuiltinSwitch } from './builtinswitch';

// Before any document appears, so that the library's own TypeScript features register through it.
installBuiltinSwitch(monaco.languages);

const workerFiles: Record<string, string> = {
  json: 'json.worker.js',
  css: 'css.worker.js',
  scss: 'css.worker.js',
  less: 'css.worker.js',
  html: 'html.worker.js',
  handlebars: 'html.worker.js',
  razor: 'html.worker.js',
  typescript: 'ts.worker.js',
  javascript: 'ts.worker.js',
};

declare const __TALVORO_WORKERS__: Record<string, string> | undefined;
const builtWorkers: Record<string, string> = typeof __TALVORO_WORKERS__ === 'undefined' ? {} : __TALVORO_WORKERS__;

self.MonacoEnvironment = {
  getWorkerUrl(_moduleId: string, label: string): string {
    const file = workerFiles[label] ?? 'editor.worker.js';
    return `/assets/${builtWorkers[file.replace(/\.js$/, '')] ?? file}`;
  },
};

export { monaco };

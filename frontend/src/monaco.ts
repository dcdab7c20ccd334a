// The code editor library with all its languages and language services. Its workers are
// separate bundles under /assets/, built by build.mjs with these names.

import * as monaco from 'monaco-editor';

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

self.MonacoEnvironment = {
  getWorkerUrl(_moduleId: string, label: string): string {
    return `/assets/${workerFiles[label] ?? 'editor.worker.js'}`;
  },
};

export { monaco };

// The code editor library with all its languages and language services, each language service
// in a worker of its own.

import * as monaco from 'monaco-editor';
import { workerUrl } from '../platform/workers';
import { installBuiltinSwitch } from './builtinswitch';

// Before any document appears, so that the library's own TypeScript features register through it.
installBuiltinSwitch(monaco.languages);

const workerNames: Record<string, string> = {
  json: 'json.worker',
  css: 'css.worker',
  scss: 'css.worker',
  less: 'css.worker',
  html: 'html.worker',
  handlebars: 'html.worker',
  razor: 'html.worker',
  typescript: 'ts.worker',
  javascript: 'ts.worker',
};

self.MonacoEnvironment = {
  getWorkerUrl(_moduleId: string, label: string): string {
    return workerUrl(workerNames[label] ?? 'editor.worker');
  },
};

export { monaco };

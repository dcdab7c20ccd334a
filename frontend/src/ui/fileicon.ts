// The small badge shown before a file name in trees, tabs and pick lists.

import { codicon, el } from './dom';

const BY_EXTENSION: Record<string, [kind: string, text: string]> = {
  go: ['go', 'GO'],
  mod: ['go', 'MOD'],
  sum: ['go', 'SUM'],
  java: ['java', 'J'],
  class: ['java', 'C'],
  jar: ['java', 'JAR'],
  gradle: ['java', 'GR'],
  php: ['php', 'PHP'],
  phtml: ['php', 'PHP'],
  sh: ['sh', '$_'],
  bash: ['sh', '$_'],
  zsh: ['sh', '$_'],
  json: ['json', '{}'],
  js: ['js', 'JS'],
  mjs: ['js', 'JS'],
  ts: ['ts', 'TS'],
  md: ['md', 'MD'],
  html: ['web', '<>'],
  xml: ['web', '<>'],
  css: ['web', '#'],
  yml: ['cfg', 'YML'],
  yaml: ['cfg', 'YML'],
  toml: ['cfg', 'TML'],
  ini: ['cfg', 'INI'],
  env: ['cfg', 'ENV'],
  sql: ['cfg', 'SQL'],
  txt: ['txt', 'TXT'],
};

/** Badge kind and text for a file name. */
export function fileBadge(name: string): { kind: string; text: string } {
  const lower = name.toLowerCase();
  if (lower === 'dockerfile') return { kind: 'cfg', text: 'DK' };
  if (lower === 'makefile') return { kind: 'cfg', text: 'MK' };
  const dot = lower.lastIndexOf('.');
  if (dot < 0) return { kind: 'txt', text: '·' };
  const ext = lower.slice(dot + 1);
  const known = BY_EXTENSION[ext];
  if (known) return { kind: known[0], text: known[1] };
  return { kind: 'txt', text: ext.slice(0, 3).toUpperCase() };
}

export function fileIcon(name: string, isFolder = false, open = false): HTMLElement {
  if (isFolder) return el('span', { class: 'ficon dir' }, codicon(open ? 'folder-opened' : 'folder'));
  const { kind, text } = fileBadge(name);
  return el('span', { class: `ficon ${kind}` }, text);
}

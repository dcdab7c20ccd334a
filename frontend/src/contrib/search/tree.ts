// The results tree: a row per file, a row per remaining match with the match highlighted and,
// while a replacement is typed, the replacement beside it.

import { clipboardSetText } from '../../platform/bridge';
import type { FileResult, Match } from '../../platform/types';
import { openDocument } from '../../editor/documents';
import { contextMenu } from '../../ui/contextmenu';
import { codicon, el } from '../../ui/dom';
import { fileIcon } from '../../ui/fileicon';
import { host } from '../../ui/hosts';
import { virtualList, type VirtualList } from '../../ui/virtuallist';
import { previewReplacement } from './replacement';
import { matchKey, state } from './state';

export interface TreeActions {
  replaceFile(file: FileResult): void;
}

const ROW_HEIGHT = 22;
// Whether rows show the replacement being typed; fixed for one drawing of the list.
let replacing = false;
let actions: TreeActions = { replaceFile: () => {} };

export function setTreeActions(a: TreeActions): void {
  actions = a;
}

export function remaining(file: FileResult): Match[] {
  return (file.matches ?? []).filter((m) => !state.dismissed.has(matchKey(file.path, m.line, m.col)));
}

function replacementMode(): boolean {
  const input = host('replace-input') as HTMLInputElement;
  return input.value !== '' || document.activeElement === input;
}

function hitText(match: Match, replacing: boolean): HTMLElement[] {
  const text = match.preview;
  const start = Math.min(match.prevCol, text.length);
  const end = Math.min(match.prevCol + match.len, text.length);
  const found = text.slice(start, end);
  const parts = [el('span', null, text.slice(0, start)), el('span', { class: replacing ? 'hit-old' : 'hit' }, found)];
  if (replacing && state.shown) {
    const { query } = state.shown;
    const replacement = (host('replace-input') as HTMLInputElement).value;
    parts.push(el('span', { class: 'hit-new' }, previewReplacement(found, query.pattern, query, replacement)));
  }
  parts.push(el('span', null, text.slice(end)));
  return parts;
}

function fileRow(file: FileResult, matches: Match[]): HTMLElement {
  const cut = file.rel.lastIndexOf('/');
  const name = file.rel.slice(cut + 1);
  const open = !state.collapsed.has(file.path);
  const row = el(
    'div',
    { class: 'row search-file', title: file.path },
    el('span', { class: 'twisty' }, codicon(open ? 'chevron-down' : 'chevron-right')),
    fileIcon(name),
    el('span', { class: 'row-name' }, name),
    cut >= 0 ? el('span', { class: 'row-detail muted' }, file.rel.slice(0, cut)) : null,
    el('span', { class: 'search-count' }, matches.length),
  );
  row.addEventListener('click', () => {
    if (open) state.collapsed.add(file.path);
    else state.collapsed.delete(file.path);
    renderSearchResults();
  });
  row.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    const first = matches[0]!;
    contextMenu(e.clientX, e.clientY, [
      { label: 'Abrir', icon: 'go-to-file', run: () => void openDocument(file.path, { line: first.line, col: first.col, len: first.len }) },
      { label: 'Reemplazar en este archivo', icon: 'replace', run: () => actions.replaceFile(file) },
      {
        label: 'Quitar de los resultados',
        icon: 'close',
        run: () => {
          for (const m of matches) state.dismissed.add(matchKey(file.path, m.line, m.col));
          renderSearchResults();
        },
      },
    ]);
  });
  return row;
}

function hitRow(file: FileResult, match: Match, replacing: boolean): HTMLElement {
  const row = el(
    'div',
    { class: 'row search-hit', title: `${file.rel}:${match.line}` },
    el('span', { class: 'search-line muted' }, match.line),
    el('span', { class: 'search-preview' }, hitText(match, replacing)),
  );
  row.addEventListener('click', () => void openDocument(file.path, { line: match.line, col: match.col, len: match.len }));
  row.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    contextMenu(e.clientX, e.clientY, [
      {
        label: 'Descartar',
        icon: 'close',
        run: () => {
          state.dismissed.add(matchKey(file.path, match.line, match.col));
          renderSearchResults();
        },
      },
      { label: 'Copiar línea', icon: 'copy', run: () => void clipboardSetText(match.preview) },
    ]);
  });
  return row;
}

type Row = { file: FileResult; matches: Match[] } | { file: FileResult; match: Match };

let list: VirtualList<Row> | null = null;
let drawn: unknown = null;

export function renderSearchResults(): void {
  list ??= virtualList<Row>(host('search-results'), ROW_HEIGHT, (row) =>
    'matches' in row ? fileRow(row.file, row.matches) : hitRow(row.file, row.match, replacing),
  );
  const result = state.shown?.result ?? null;
  const same = result === drawn;
  drawn = result;
  replacing = replacementMode();
  const rows: Row[] = [];
  for (const file of result?.files ?? []) {
    const matches = remaining(file);
    if (!matches.length) continue;
    rows.push({ file, matches });
    if (!state.collapsed.has(file.path)) for (const match of matches) rows.push({ file, match });
  }
  list.setItems(rows, same);
}

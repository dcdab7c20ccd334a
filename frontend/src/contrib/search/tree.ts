// The results tree: a row per file, a row per remaining match with the match highlighted and,
// while a replacement is typed, the replacement beside it.

import { clipboardSetText } from '../../platform/bridge';
import type { FileResult, Match } from '../../platform/types';
import { openDocument } from '../../editor/documents';
import { contextMenu } from '../../ui/contextmenu';
import { codicon, el } from '../../ui/dom';
import { fileIcon } from '../../ui/fileicon';
import { host } from '../../ui/hosts';
import { previewReplacement } from './replacement';
import { matchKey, state } from './state';

export interface TreeActions {
  replaceFile(file: FileResult): void;
}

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

// The tree's scroll position as last scrolled, kept so that a redraw of the same result stays
// where the user was without asking the page for it: reading it before a redraw would lay out
// every old row first, and with thousands of rows that is most of the drawing time.
let scrolled = 0;
let drawn: unknown = null;

export function renderSearchResults(): void {
  const tree = host('search-results');
  const result = state.shown?.result ?? null;
  const files = result?.files;
  const same = result === drawn;
  drawn = result;
  if (!files) {
    tree.replaceChildren();
    return;
  }
  const replacing = replacementMode();
  const rows: HTMLElement[] = [];
  for (const file of files) {
    const matches = remaining(file);
    if (!matches.length) continue;
    rows.push(fileRow(file, matches));
    if (!state.collapsed.has(file.path)) for (const m of matches) rows.push(hitRow(file, m, replacing));
  }
  const at = same ? scrolled : 0;
  tree.replaceChildren(...rows);
  if (at > 0 || scrolled > 0) tree.scrollTop = at;
}

export function trackTreeScroll(): void {
  const tree = host('search-results');
  tree.addEventListener('scroll', () => (scrolled = tree.scrollTop), { passive: true });
}

// The search view: searches every open project folder as the user types, and replaces in the
// files of the result after a confirmation.

import { ReplaceInFiles, Search } from '../../platform/bridge';
import type { FileResult, Query, SearchResult } from '../../platform/types';
import { checkExternalChanges, findDocument, isDirty } from '../../editor/documents';
import { selectedText } from '../../editor/editor';
import { debounce, errorText } from '../../base/paths';
import { codicon, el } from '../../ui/dom';
import { host } from '../../ui/hosts';
import { askChoice } from '../../ui/modal';
import { notify } from '../../ui/notify';
import { registerCommand } from '../../workbench/commands';
import { on } from '../../workbench/events';
import { showView } from '../../workbench/views';
import { workbench } from '../../workbench/workbench';
import { mergeResults } from './merge';
import { regexError } from './replacement';
import { nextGeneration, remember, state } from './state';
import { remaining, renderSearchResults, setTreeActions } from './tree';

const TYPING_PAUSE_MS = 300;
const MAX_RESULTS = 5000;
const TOGGLES = [
  { id: 'opt-case', option: 'caseSensitive', key: 'c' },
  { id: 'opt-word', option: 'wholeWord', key: 'w' },
  { id: 'opt-regex', option: 'regex', key: 'r' },
] as const;

const input = (id: string) => host(id) as HTMLInputElement;

/** The view's body, below its heading. */
export function createSearchView(section: HTMLElement): void {
  section.querySelector('.view-actions')?.append(el('button', { id: 'search-clear', title: 'Limpiar' }, codicon('clear-all')));
  const toggle = (id: string, title: string, text: Node | string) => el('button', { id, class: 'search-toggle', title }, text);
  section.append(
    el(
      'div',
      { class: 'search-form' },
      el(
        'div',
        { class: 'search-line' },
        el('input', { id: 'search-input', type: 'text', placeholder: 'Buscar (regex, texto…)', spellcheck: 'false' }),
        toggle('opt-case', 'Coincidir mayúsculas (Alt+C)', 'Aa'),
        toggle('opt-word', 'Palabra completa (Alt+W)', el('u', null, 'ab')),
        toggle('opt-regex', 'Expresión regular (Alt+R)', '.*'),
      ),
      el(
        'div',
        { class: 'search-line' },
        el('input', { id: 'replace-input', type: 'text', placeholder: 'Reemplazar ($1, ${name} en regex)', spellcheck: 'false' }),
        el('button', { id: 'replace-all', class: 'search-toggle', title: 'Reemplazar todo' }, codicon('replace-all')),
      ),
      el('input', { id: 'search-include', type: 'text', placeholder: 'Incluir: *.go, src/**', spellcheck: 'false' }),
      el('input', { id: 'search-exclude', type: 'text', placeholder: 'Excluir: vendor/**, *.min.js', spellcheck: 'false' }),
      el('div', { id: 'search-summary', class: 'muted small' }),
    ),
    el('div', { id: 'search-results', class: 'view-body tree', tabindex: '0' }),
  );
}

function buildQuery(): Query {
  return {
    pattern: input('search-input').value,
    include: input('search-include').value,
    exclude: input('search-exclude').value,
    maxResults: MAX_RESULTS,
    ...state.options,
    generation: 0,
  };
}

function summary(text: string): void {
  host('search-summary').textContent = text;
}

function summaryOf(result: SearchResult, roots: number, ms: number): string {
  if (result.total === 0) return `Sin resultados · ${result.scanned} archivos revisados · ${ms} ms`;
  const files = result.files?.length ?? 0;
  const cut = result.truncated ? ' (truncado)' : '';
  return `${result.total} resultado(s) en ${files} archivo(s)${cut} · ${result.scanned} archivos · ${roots} proyecto(s) · ${ms} ms`;
}

function dropResult(): void {
  state.shown = null;
  renderSearchResults();
}

export async function runSearch(): Promise<void> {
  const query = buildQuery();
  const generation = nextGeneration();
  query.generation = generation;
  state.dismissed.clear();
  const roots = workbench.folders.length ? [...workbench.folders] : workbench.folder ? [workbench.folder] : [];
  if (!query.pattern || !roots.length) {
    summary(roots.length ? '' : 'Abre un proyecto para buscar.');
    dropResult();
    return;
  }
  if (query.regex) {
    const error = regexError(query.pattern);
    if (error !== null) {
      summary(`Regex inválida: ${error}`);
      return;
    }
  }
  summary('Buscando…');
  const started = performance.now();
  try {
    // A folder whose call fails (a pattern only the back end refuses) counts as having found nothing.
    const answers = await Promise.all(roots.map((root) => Search(root, query).catch(() => null)));
    if (generation !== state.generation) return;
    const result = mergeResults(answers);
    state.shown = { result, query };
    summary(summaryOf(result, roots.length, Math.round(performance.now() - started)));
    renderSearchResults();
  } catch (err) {
    if (generation !== state.generation) return;
    summary(errorText(err));
    dropResult();
  }
}

/** Replaces in the given files of the result, all of them by default, after asking. */
export async function replaceInResults(only?: FileResult[]): Promise<void> {
  const shown = state.shown;
  if (!shown?.result.files) return;
  const files = (only ?? shown.result.files).filter((f) => remaining(f).length > 0);
  if (!files.length) return;
  const count = files.reduce((n, f) => n + (f.matches?.length ?? 0), 0);
  const anyDismissed = files.some((f) => remaining(f).length < (f.matches?.length ?? 0));
  const dirty = files.filter((f) => {
    const doc = findDocument(f.path);
    return doc !== null && isDirty(doc);
  }).length;
  const replacement = input('replace-input').value;
  let message = `Se reemplazarán ${count} coincidencia(s) en ${files.length} archivo(s) por "${replacement}".`;
  if (dirty) message += `\n\nAtención: ${dirty} archivo(s) abiertos tienen cambios sin guardar; guárdalos antes o se perderán al recargar.`;
  if (anyDismissed) message += '\n\nNota: las coincidencias descartadas en esos archivos también se reemplazan.';
  const choice = await askChoice('Reemplazar en archivos', message, [
    { id: 'ok', label: 'Reemplazar', primary: true },
    { id: 'cancel', label: 'Cancelar' },
  ]);
  if (choice !== 'ok') return;
  try {
    // The query of the result on screen, not whatever the input holds by now.
    const done = await ReplaceInFiles(files.map((f) => f.path), shown.query, replacement);
    notify(`${done.replacements} reemplazo(s) en ${done.files} archivo(s)`, 'ok');
  } catch (err) {
    notify(errorText(err), 'error');
    return;
  }
  await checkExternalChanges();
  await runSearch();
}

/** Brings the view up with `text` as the query when given (one line only), and searches. */
export function openSearch(text?: string, focusReplace = false): void {
  showView('search');
  const search = input('search-input');
  if (text && !text.includes('\n')) search.value = text;
  (focusReplace ? input('replace-input') : search).focus();
  search.select();
  void runSearch();
}

function flip(option: (typeof TOGGLES)[number]['option']): void {
  state.options[option] = !state.options[option];
  for (const t of TOGGLES) host(t.id).classList.toggle('on', state.options[t.option]);
  void runSearch();
}

function browseHistory(step: 1 | -1): void {
  state.historyAt = Math.max(0, Math.min(state.history.length - 1, state.historyAt + step));
  input('search-input').value = state.history[state.historyAt] ?? '';
  void runSearch();
}

export function setupSearch(): void {
  const later = debounce(() => void runSearch(), TYPING_PAUSE_MS);
  for (const id of ['search-input', 'search-include', 'search-exclude']) input(id).addEventListener('input', later);
  const replace = input('replace-input');
  replace.addEventListener('input', renderSearchResults);
  replace.addEventListener('focus', renderSearchResults);
  replace.addEventListener('blur', renderSearchResults);
  replace.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.ctrlKey) {
      e.preventDefault();
      void replaceInResults();
    }
  });
  host('replace-all').addEventListener('click', () => void replaceInResults());
  for (const t of TOGGLES) host(t.id).addEventListener('click', () => flip(t.option));
  host('view-search').addEventListener('keydown', (e) => {
    const t = e.altKey && !e.ctrlKey && !e.metaKey ? TOGGLES.find((x) => x.key === e.key.toLowerCase()) : undefined;
    if (!t) return;
    e.preventDefault();
    flip(t.option);
  });
  input('search-input').addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      state.history = remember(state.history, input('search-input').value);
      state.historyAt = -1;
      void runSearch();
    } else if (e.key === 'ArrowUp' && state.history.length) {
      e.preventDefault();
      browseHistory(1);
    } else if (e.key === 'ArrowDown' && state.historyAt > 0) {
      e.preventDefault();
      browseHistory(-1);
    }
  });
  host('search-clear').addEventListener('click', () => {
    input('search-input').value = '';
    input('replace-input').value = '';
    summary('');
    dropResult();
    input('search-input').focus();
  });
  setTreeActions({ replaceFile: (file) => void replaceInResults([file]) });
  on('folder', dropResult);

  registerCommand('search.files', 'Buscar en archivos', (text?: string) => openSearch(typeof text === 'string' ? text : selectedText()), ['Ctrl+Shift+F']);
  registerCommand('search.replace', 'Reemplazar en archivos', () => openSearch(selectedText(), true), ['Ctrl+Shift+R']);
  registerCommand('view.search', 'Mostrar búsqueda', () => showView('search'));
  registerCommand('search.inFolder', 'Buscar en esta carpeta…', (folder: string = '') => {
    const rel = folder.replace(/\\/g, '/').replace(/\/+$/, '');
    input('search-include').value = rel ? `${rel}/**` : '';
    openSearch();
  });
}

// The results pane: a batch of statements run one after the other on a connection, a log of
// what each did, and one tab per statement that returned rows. One batch runs at a time.

import { errorText } from '../../base/paths';
import { changesCatalogue, stripLeadingComments } from '../../base/sqlsplit';
import { DBCancel, DBQuery } from '../../platform/bridge';
import type { QueryResult } from '../../platform/types';
import type { monaco } from '../../editor/monaco';
import { codicon, el } from '../../ui/dom';
import { host } from '../../ui/hosts';
import { notify } from '../../ui/notify';
import { confirmUnsentEdits, prepareEditing } from './editing';
import { renderTabs, selectResultTab, setBusy, showResultsPanel } from './resulttabs';
import { activeResult, queryRowLimit, results, truncationNote } from './resultstate';
import type { ResultTab, RunStatement } from './resultstate';
import { refreshNode, renderDbTree } from './tree';
import { connectionById, db, driverInfo, treeKey } from './state';

const LOG_TEXT_MAX = 400;

function logEntry(text: string): HTMLElement {
  const shown = stripLeadingComments(text) || text;
  const time = new Date().toLocaleTimeString();
  const outcome = el('div', { class: 'db-outcome muted' }, 'ejecutando…');
  const entry = el(
    'div',
    { class: 'db-log-entry' },
    el('div', { class: 'db-log-sql' }, el('span', { class: 'muted' }, `[${time}] `), shown.length > LOG_TEXT_MAX ? `${shown.slice(0, LOG_TEXT_MAX)}…` : shown),
    outcome,
  );
  host('db-log').append(entry);
  entry.scrollIntoView({ block: 'nearest' });
  return outcome;
}

function outcomeText(res: QueryResult): string {
  if (res.columns) return `✓ ${res.rows?.length ?? 0} fila(s)${truncationNote(res)} · ${res.millis} ms`;
  return `✓ ${res.affected >= 0 ? `${res.affected} fila(s) afectada(s)` : 'ejecutado'} · ${res.millis} ms`;
}

export async function runStatements(id: string, statements: RunStatement[], model?: monaco.editor.ITextModel): Promise<void> {
  if (results.running) {
    notify('Ya hay una consulta en curso (detenla con ■).');
    return;
  }
  if (!(await confirmUnsentEdits())) return;
  const conn = connectionById(id);
  results.running = id;
  results.tabs = [];
  results.active = -1;
  host('db-log').replaceChildren();
  host('db-conn').textContent = conn ? `${conn.name} · ${driverInfo[conn.driver].label}` : '';
  showResultsPanel();
  selectResultTab(-1);
  setBusy(true);
  const kept: ResultTab[] = [];
  let decorations: string[] = [];
  let complete = true;
  try {
    for (const statement of statements) {
      if (model && !model.isDisposed()) {
        const from = model.getPositionAt(statement.start);
        const to = model.getPositionAt(statement.end);
        decorations = model.deltaDecorations(decorations, [{
          range: { startLineNumber: from.lineNumber, startColumn: from.column, endLineNumber: to.lineNumber, endColumn: to.column },
          options: { className: 'tv-db-running' },
        }]);
      }
      const outcome = logEntry(statement.text);
      try {
        const res = await DBQuery(id, statement.text, queryRowLimit);
        db.connectedIds.add(id);
        outcome.className = 'db-outcome ok';
        outcome.textContent = outcomeText(res);
        if (res.columns) kept.push({ id, statement, res, rows: [...(res.rows ?? [])], sort: null, edit: null, readonly: '' });
        if (changesCatalogue(statement.text)) void refreshNode(treeKey('c', id));
      } catch (err) {
        outcome.className = 'db-outcome err';
        outcome.textContent = `✗ ${errorText(err)}`;
        complete = false;
        break;
      }
    }
  } finally {
    if (model && !model.isDisposed()) model.deltaDecorations(decorations, []);
    results.running = '';
    setBusy(false);
    renderDbTree();
  }
  results.tabs = kept;
  for (const result of kept) {
    void prepareEditing(result).then(() => {
      if (activeResult() === result) selectResultTab(results.active);
    });
  }
  selectResultTab(complete && kept.length ? 0 : -1);
}

export async function stopQuery(): Promise<void> {
  if (results.running) await DBCancel(results.running);
}

/** The pane's bar, log and grid, built once. */
export function createResultsPane(): void {
  const button = (id: string, icon: string, title: string) => el('button', { id, class: 'panel-icon', title }, codicon(icon));
  const bar = el(
    'div',
    { class: 'db-bar' },
    el('div', { id: 'db-tabs' }),
    el('span', { id: 'db-conn', class: 'muted' }),
    el('span', { id: 'db-status', class: 'muted' }),
    el(
      'div',
      { id: 'db-edit', hidden: true },
      el('span', { id: 'db-editinfo' }),
      button('db-add', 'add', 'Agregar fila (Alt+Insert)'),
      button('db-delete', 'trash', 'Eliminar o restaurar la fila seleccionada (Supr)'),
      button('db-revert', 'discard', 'Descartar los cambios'),
      button('db-submit', 'check', 'Enviar cambios a la base de datos (Ctrl+Enter)'),
    ),
    el('span', { class: 'spacer' }),
    button('db-copy', 'copy', 'Copiar resultado (TSV)'),
    button('db-export', 'export', 'Exportar a CSV…'),
    button('db-stop', 'debug-stop', 'Detener consulta'),
  );
  host('pane-db').replaceChildren(bar, el('div', { id: 'db-log' }), el('div', { id: 'db-grid', tabindex: '0', hidden: true }));
  host('db-stop').addEventListener('click', () => void stopQuery());
  host('tab-db').addEventListener('click', showResultsPanel);
  renderTabs();
  selectResultTab(-1);
  setBusy(false);
}

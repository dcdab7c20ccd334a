// Editing a result in place: whether it can be written back, the cell editor, rows added and
// deleted, and sending all pending edits at once. The back end applies a batch in one
// transaction and refuses it when a row changed meanwhile, so the edits stay until sent or dropped.

import { errorText } from '../../base/paths';
import { detectSingleTable, selectListReason } from '../../base/sqltable';
import { DBApplyChanges, DBColumns, DBQuery, DBSchemas } from '../../platform/bridge';
import type { Cell, Column } from '../../platform/types';
import { host } from '../../ui/hosts';
import { askChoice } from '../../ui/modal';
import { notify, statusMessage } from '../../ui/notify';
import { buildRowChanges, cellValue, gridRowCount, isEditableCell, pendingCount } from './editmodel';
import { renderGrid, selectCell, selectedCell, updateEditControls } from './grid';
import { selectResultTab } from './resulttabs';
import { DEFAULT, activeResult, queryRowLimit, results } from './resultstate';
import type { ResultTab, Value } from './resultstate';
import { db, treeKey } from './state';

function readonlyReason(result: ResultTab, reason: string): void {
  result.edit = null;
  result.readonly = reason;
}

export async function prepareEditing(result: ResultTab): Promise<void> {
  const text = result.statement.text;
  const found = result.statement.source ?? detectSingleTable(text);
  if (!found) return readonlyReason(result, 'solo lectura: no es una consulta de una sola tabla');
  if (!result.statement.source) {
    const listReason = selectListReason(text, found);
    if (listReason) return readonlyReason(result, listReason);
  }
  try {
    const schema = found.schema || (await DBSchemas(result.id)).current;
    const key = treeKey('t', result.id, schema, found.table);
    let columns = db.treeCache.get(key) as Column[] | undefined;
    if (!columns) {
      columns = (await DBColumns(result.id, schema, found.table)) ?? [];
      db.treeCache.set(key, columns);
    }
    if (!columns.length) return readonlyReason(result, `solo lectura: no se encontró la tabla ${found.table}`);
    const keys = columns.filter((c) => c.key === 'PRI');
    if (!keys.length) return readonlyReason(result, 'solo lectura: la tabla no tiene clave primaria');
    const names = result.res.columns ?? [];
    const position = (name: string) => names.findIndex((n) => n.toLowerCase() === name.toLowerCase());
    const missing = keys.filter((k) => position(k.name) < 0).map((k) => k.name);
    if (missing.length) return readonlyReason(result, `solo lectura: el resultado no incluye la clave primaria (${missing.join(', ')})`);
    const cols = names.map((n) => {
      const once = names.filter((m) => m.toLowerCase() === n.toLowerCase()).length === 1;
      return once ? columns.find((c) => c.name.toLowerCase() === n.toLowerCase())?.name ?? null : null;
    });
    result.edit = { schema, table: found.table, cols, pk: keys.map((k) => position(k.name)), changes: new Map(), added: [], deleted: new Set() };
    result.readonly = '';
  } catch (err) {
    readonlyReason(result, `solo lectura: ${errorText(err)}`);
  }
}

export function setCellValue(result: ResultTab, ri: number, c: number, value: Value): void {
  const edit = result.edit;
  if (!edit) return;
  if (ri >= result.rows.length) {
    edit.added[ri - result.rows.length]![c] = value;
  } else if (value !== DEFAULT) {
    const row = result.rows[ri]!;
    const change = edit.changes.get(row) ?? new Map<number, Cell>();
    if (value === row[c]) change.delete(c);
    else change.set(c, value);
    if (change.size) edit.changes.set(row, change);
    else edit.changes.delete(row);
  }
  renderGrid(result);
}

function notEditable(result: ResultTab | undefined): boolean {
  if (result?.edit) return false;
  notify(result?.readonly || 'Este resultado no se puede editar.');
  return true;
}

export function addRow(): void {
  const result = activeResult();
  if (!result || notEditable(result)) return;
  const edit = result.edit!;
  edit.added.push(edit.cols.map(() => DEFAULT));
  renderGrid(result);
  const firstFree = edit.cols.findIndex((col, c) => col && !edit.pk.includes(c));
  const c = firstFree >= 0 ? firstFree : 0;
  selectCell(gridRowCount(result) - 1, c);
  editCell(result, gridRowCount(result) - 1, c);
}

export function toggleRowDeleted(): void {
  const result = activeResult();
  if (!result || notEditable(result)) return;
  const sel = selectedCell();
  if (!sel) {
    notify('Selecciona una fila primero.');
    return;
  }
  const edit = result.edit!;
  let ri = sel.ri;
  if (ri >= result.rows.length) {
    edit.added.splice(ri - result.rows.length, 1);
    ri = Math.min(ri, gridRowCount(result) - 1);
  } else {
    const row = result.rows[ri]!;
    if (edit.deleted.has(row)) edit.deleted.delete(row);
    else edit.deleted.add(row);
  }
  renderGrid(result);
  selectCell(ri, -1);
}

export function revertRow(result: ResultTab, ri: number): void {
  const edit = result.edit;
  if (!edit) return;
  if (ri >= result.rows.length) {
    edit.added.splice(ri - result.rows.length, 1);
  } else {
    edit.changes.delete(result.rows[ri]!);
    edit.deleted.delete(result.rows[ri]!);
  }
  renderGrid(result);
}

export function revertAllEdits(): void {
  const result = activeResult();
  if (!result?.edit) return;
  result.edit.changes.clear();
  result.edit.added = [];
  result.edit.deleted.clear();
  renderGrid(result);
}

export async function submitEdits(): Promise<void> {
  const result = activeResult();
  if (!result?.edit || !pendingCount(result.edit)) return;
  commitOpenEditor();
  const edit = result.edit;
  const changes = buildRowChanges(result);
  (host('db-submit') as HTMLButtonElement).disabled = true;
  try {
    await DBApplyChanges(result.id, edit.schema, edit.table, changes);
  } catch (err) {
    notify(`No se guardaron los cambios:\n${errorText(err)}`, 'error');
    updateEditControls(result);
    return;
  }
  statusMessage(`${changes.length} cambio(s) guardado(s) en ${edit.table}`);
  await reloadResult(result);
}

export async function reloadResult(result: ResultTab): Promise<void> {
  try {
    const res = await DBQuery(result.id, result.statement.text, queryRowLimit);
    result.res = res;
    result.rows = [...(res.rows ?? [])];
    result.sort = null;
    result.edit = null;
    result.readonly = '';
    await prepareEditing(result);
  } catch (err) {
    notify(errorText(err), 'error');
  }
  if (activeResult() === result) selectResultTab(results.active);
}

export async function confirmUnsentEdits(): Promise<boolean> {
  const count = results.tabs.reduce((n, r) => n + pendingCount(r.edit), 0);
  if (!count) return true;
  const answer = await askChoice('Cambios sin enviar', `Hay ${count} cambio(s) en los resultados que no se enviaron a la base de datos.`, [
    { id: 'drop', label: 'Descartarlos', primary: true },
    { id: 'cancel', label: 'Cancelar' },
  ]);
  return answer === 'drop';
}

/** The cell editor: an input in place of the cell, committed once. */
export function editCell(result: ResultTab, ri: number, c: number): void {
  if (!isEditableCell(result, ri, c)) return;
  const cell = host('db-grid').querySelector<HTMLElement>(`td[data-ri="${ri}"][data-c="${c}"]`);
  if (!cell) return;
  const start = cellValue(result, ri, c);
  const input = document.createElement('input');
  input.className = 'db-cell-input';
  input.spellcheck = false;
  input.value = typeof start === 'string' ? start : '';
  if (start === null) input.placeholder = 'NULL';
  if (start === DEFAULT) input.placeholder = 'por defecto';
  cell.classList.add('editing');
  cell.replaceChildren(input);
  let done = false;
  const finish = (commit: boolean) => {
    if (done) return;
    done = true;
    setEditorCommit(null);
    if (commit && input.value !== (typeof start === 'string' ? start : '')) setCellValue(result, ri, c, input.value);
    else renderGrid(result);
  };
  setEditorCommit(() => finish(true));
  const editableIn = (step: 1 | -1) => {
    for (let k = c + step; k >= 0 && k < result.edit!.cols.length; k += step) if (isEditableCell(result, ri, k)) return k;
    return c;
  };
  input.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter' && e.ctrlKey) {
      e.preventDefault();
      finish(true);
      void submitEdits();
    } else if (e.key === 'Enter') {
      e.preventDefault();
      finish(true);
      selectCell(ri + 1, c);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      finish(false);
      selectCell(ri, c);
    } else if (e.key === 'Tab') {
      e.preventDefault();
      finish(true);
      const next = editableIn(e.shiftKey ? -1 : 1);
      selectCell(ri, next);
      editCell(result, ri, next);
    }
  });
  input.addEventListener('blur', () => finish(true));
  input.focus();
  input.select();
}

let editorCommit: (() => void) | null = null;

function setEditorCommit(commit: (() => void) | null): void {
  editorCommit = commit;
}

/** Commits the cell being edited, if any. */
export function commitOpenEditor(): void {
  editorCommit?.();
}

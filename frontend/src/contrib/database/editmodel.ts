// The pending edits of a result as data: what a cell shows now, which cells can be edited, and
// the row changes the edits amount to.

import type { Cell, RowChange } from '../../platform/types';
import { DEFAULT } from './resultstate';
import type { EditState, ResultTab, Row, Value } from './resultstate';

export function pendingCount(edit: EditState | null): number {
  return edit ? edit.changes.size + edit.added.length + edit.deleted.size : 0;
}

/** The rows the grid shows: the result's own in their order, then the added ones. */
export function gridRowCount(result: ResultTab): number {
  return result.rows.length + (result.edit?.added.length ?? 0);
}

export function cellValue(result: ResultTab, ri: number, c: number): Value {
  if (ri >= result.rows.length) return result.edit!.added[ri - result.rows.length]![c]!;
  const row = result.rows[ri]!;
  const change = result.edit?.changes.get(row);
  return change?.has(c) ? change.get(c)! : row[c]!;
}

export function isModified(result: ResultTab, ri: number, c: number): boolean {
  if (ri >= result.rows.length) return result.edit!.added[ri - result.rows.length]![c] !== DEFAULT;
  return !!result.edit?.changes.get(result.rows[ri]!)?.has(c);
}

export function isDeleted(result: ResultTab, ri: number): boolean {
  return ri < result.rows.length && !!result.edit?.deleted.has(result.rows[ri]!);
}

/**
 * Cells the server sends in a display form (text cut to its first part, bytes in hexadecimal)
 * are not the stored value: writing one back would replace the value with its display. Text
 * that merely looks hexadecimal stays editable in a column of a text type.
 */
export function isDisplayForm(value: Value, type: string): boolean {
  if (typeof value !== 'string') return false;
  if (/… \(\d+ caracteres\)$/.test(value)) return true;
  const hex = /^0x(?:[0-9A-F]*|[0-9a-f]*… \(\d+ bytes\))$/.test(value);
  return hex && !/char|text|clob|string|json|xml/i.test(type);
}

export function isEditableCell(result: ResultTab, ri: number, c: number): boolean {
  const edit = result.edit;
  if (!edit || c < 0 || !edit.cols[c] || isDeleted(result, ri)) return false;
  return ri >= result.rows.length || !isDisplayForm(result.rows[ri]![c]!, result.res.types?.[c] ?? '');
}

/** Deletes, then updates, then inserts; a row's key is the values it was read with. */
export function buildRowChanges(result: ResultTab): RowChange[] {
  const edit = result.edit!;
  const keyOf = (row: Row) => Object.fromEntries(edit.pk.map((c) => [edit.cols[c]!, row[c]!]));
  const changes: RowChange[] = [];
  for (const row of result.res.rows ?? []) if (edit.deleted.has(row)) changes.push({ op: 'delete', key: keyOf(row) });
  for (const row of result.res.rows ?? []) {
    const change = edit.changes.get(row);
    if (!change || edit.deleted.has(row)) continue;
    changes.push({ op: 'update', key: keyOf(row), values: Object.fromEntries([...change].map(([c, v]) => [edit.cols[c]!, v])) });
  }
  for (const added of edit.added) {
    const values: Record<string, Cell> = {};
    added.forEach((v, c) => {
      if (v !== DEFAULT && edit.cols[c]) values[edit.cols[c]!] = v;
    });
    changes.push({ op: 'insert', values });
  }
  return changes;
}


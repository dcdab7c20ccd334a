// The results of the last batch, shared by the pane, the grid and result editing.

import type { Statement } from '../../base/sqlsplit';
import type { TableRef } from '../../base/sqltable';
import type { Cell, QueryResult } from '../../platform/types';

/**
 * Rows asked of each statement. A page opened with "?rowLimit=N" asks for N: the grid benchmark
 * draws results far past the usual limit.
 */
export const queryRowLimit = Number(new URLSearchParams(globalThis.location?.search ?? '').get('rowLimit')) || 1000;

/** "Let the database choose": shown as "<por defecto>" and left out of inserts. */
export const DEFAULT = Symbol('default');
export type Value = Cell | typeof DEFAULT;
export type Row = Cell[];

export interface EditState {
  schema: string;
  table: string;
  /** For each result column, the table column it writes, or null for none. */
  cols: (string | null)[];
  /** Result positions of the primary key's columns, in the table's order. */
  pk: number[];
  /** Keyed by the row itself, so sorting never moves an edit to another row. */
  changes: Map<Row, Map<number, Cell>>;
  added: Value[][];
  deleted: Set<Row>;
}

export interface RunStatement extends Statement {
  /** The table a statement was generated for. */
  source?: TableRef;
}

export interface ResultTab {
  id: string;
  statement: RunStatement;
  res: QueryResult;
  rows: Row[];
  sort: { col: number; dir: 1 | -1 } | null;
  edit: EditState | null;
  readonly: string;
}

export const results = {
  tabs: [] as ResultTab[],
  /** The shown tab; -1 for the log. */
  active: -1,
  /** The connection of the running batch, "" when none runs. */
  running: '',
};

export function activeResult(): ResultTab | undefined {
  return results.tabs[results.active];
}

export function truncationNote(res: QueryResult): string {
  return res.truncated ? ` (limitado a ${queryRowLimit})` : '';
}

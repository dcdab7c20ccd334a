import assert from 'node:assert/strict';
import { test } from 'node:test';

import { buildRowChanges, cellValue, isEditableCell, pendingCount } from '../src/contrib/database/editmodel';
import { DEFAULT } from '../src/contrib/database/resultstate';
import type { ResultTab } from '../src/contrib/database/resultstate';

function result(rows: (string | null)[][], types = ['int', 'text', 'bytea']): ResultTab {
  return {
    id: 'c',
    statement: { text: 'select * from t', start: 0, end: 15 },
    res: { columns: ['id', 'name', 'data'], types, rows, affected: -1, truncated: false, millis: 1 },
    rows: [...rows].reverse(), // shown sorted: edits must follow the rows, not the positions
    sort: null,
    edit: { schema: 's', table: 't', cols: ['id', 'name', null], pk: [0], changes: new Map(), added: [], deleted: new Set() },
    readonly: '',
  };
}

test('pending edits become deletes, updates and inserts keyed by the values the rows were read with', () => {
  const rows = [['1', 'a', null], ['2', 'b', null], ['3', 'c', null]];
  const r = result(rows);
  const edit = r.edit!;
  edit.changes.set(rows[0]!, new Map([[0, '10'], [1, 'z']]));
  edit.changes.set(rows[2]!, new Map([[1, null]]));
  edit.deleted.add(rows[2]!);
  edit.deleted.add(rows[1]!);
  edit.added.push([DEFAULT, DEFAULT, DEFAULT], ['9', DEFAULT, 'x']);
  assert.equal(pendingCount(edit), 6);
  assert.deepEqual(buildRowChanges(r), [
    { op: 'delete', key: { id: '2' } },
    { op: 'delete', key: { id: '3' } },
    // A changed key cell is a new value; the row is still found by the key it had.
    { op: 'update', key: { id: '1' }, values: { id: '10', name: 'z' } },
    { op: 'insert', values: {} },
    // A cell of a column that writes nothing stays out.
    { op: 'insert', values: { id: '9' } },
  ]);
  // Shown in reverse: the first shown row is the third read, with its own change.
  assert.equal(cellValue(r, 0, 1), null);
  assert.equal(cellValue(r, 2, 1), 'z');
});

test('cells in a display form, deleted rows and columns of no table column are not editable', () => {
  const long = `${'x'.repeat(10)}… (70000 caracteres)`;
  const rows = [['1', long, '0xDEADBEEF'], ['2', '0xFF', '0xab… (40000 bytes)'], ['3', 'plain', null]];
  const r = result(rows, ['int', 'text', 'bytea']);
  r.rows = [...rows];
  r.edit!.cols = ['id', 'name', 'data'];
  r.edit!.deleted.add(rows[2]!);
  const editable = (ri: number, c: number) => isEditableCell(r, ri, c);
  assert.deepEqual([editable(0, 0), editable(0, 1), editable(0, 2)], [true, false, false]);
  // Text that only looks hexadecimal, in a text column, is the user's own value.
  assert.deepEqual([editable(1, 1), editable(1, 2)], [true, false]);
  assert.deepEqual([editable(2, 0), editable(2, 1)], [false, false]);
});

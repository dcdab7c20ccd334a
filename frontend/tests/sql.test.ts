import assert from 'node:assert/strict';
import { test } from 'node:test';

import { changesCatalogue, quoteIdentifier, splitStatements, statementAtOffset, stripLeadingComments } from '../src/base/sqlsplit';
import type { SqlDialect } from '../src/base/sqlsplit';
import { detectSingleTable, selectListReason } from '../src/base/sqltable';
import { compareCells, csvText, tsvValue } from '../src/base/resultcells';

const texts = (sql: string, dialect: SqlDialect) => splitStatements(sql, dialect).map((s) => s.text);

test('a semicolon ends a statement only outside strings, names, comments and bodies of each dialect', () => {
  const cases: [SqlDialect, string, string[]][] = [
    ['postgres', "select 'a;b'; select 2", ["select 'a;b'", 'select 2']],
    ['postgres', "select 'it''s;'; x", ["select 'it''s;'", 'x']],
    ['postgres', 'select "a;""b"; y', ['select "a;""b"', 'y']],
    ['postgres', 'select 1 -- c;d\n; z', ['select 1 -- c;d', 'z']],
    ['postgres', 'a /* ; */ b; c', ['a /* ; */ b', 'c']],
    ['postgres', 'create function f() returns int as $$ select 1; $$ language sql; d', ['create function f() returns int as $$ select 1; $$ language sql', 'd']],
    ['postgres', 'do $body$ begin; end $body$; e', ['do $body$ begin; end $body$', 'e']],
    ['postgres', "select E'a\\';b'; f", ["select E'a\\';b'", 'f']],
    // Outside E'' a backslash is a plain character in PostgreSQL and the quote closes.
    ['postgres', "select 'a\\'; g", ["select 'a\\'", 'g']],
    ['postgres', 'select $1; h', ['select $1', 'h']],
    ['mysql', "select 'a\\';b'; i", ["select 'a\\';b'", 'i']],
    ['mysql', 'select 1 # c;d\n; j', ['select 1 # c;d', 'j']],
    ['mysql', 'select `a\\`; k', ['select `a\\`', 'k']],
    ['sqlite', 'select 1 # x; l', ['select 1 # x', 'l']],
    ['sqlserver', 'select [a;]]b]; m', ['select [a;]]b]', 'm']],
    ['sqlserver', "select 'x'; n", ["select 'x'", 'n']],
  ];
  for (const [dialect, sql, want] of cases) assert.deepEqual(texts(sql, dialect), want, `${dialect}: ${sql}`);
});

test('comment-only pieces are no statements; offsets point at the trimmed text', () => {
  assert.deepEqual(texts('-- only\n/* note */ ; ;\n', 'postgres'), []);
  assert.deepEqual(texts('# only\n', 'mysql'), []);
  const sql = '  select 1 ;\n\n  select 2;';
  const got = splitStatements(sql, 'sqlite');
  assert.deepEqual(got.map((s) => sql.slice(s.start, s.end)), ['select 1', 'select 2']);
  // An unterminated string or comment runs to the end instead of throwing or looping.
  assert.deepEqual(texts("select 'open; x", 'postgres'), ["select 'open; x"]);
  assert.deepEqual(texts('select 1 /* open; x', 'postgres'), ['select 1 /* open; x']);
});

test('the statement at the cursor, including just after its semicolon', () => {
  const sql = 'select 1;\nselect 2;\n\n';
  const all = splitStatements(sql, 'postgres');
  const at = (offset: number) => statementAtOffset(all, offset)?.text;
  assert.equal(at(0), 'select 1');
  assert.equal(at(9), 'select 1'); // right after "select 1;"
  assert.equal(at(13), 'select 2');
  assert.equal(at(sql.length), 'select 2'); // in the blank lines after the last one
  assert.equal(statementAtOffset([], 0), undefined);
});

test('leading comments go before the kind of a statement is read', () => {
  assert.equal(stripLeadingComments('  -- a\n/* b */ # c\n  SELECT 1'), 'SELECT 1');
  assert.equal(changesCatalogue('/* x */ CREATE TABLE t (a int)'), true);
  assert.equal(changesCatalogue('select * from created'), false);
  assert.deepEqual(['mysql', 'sqlserver', 'postgres'].map((d) => quoteIdentifier(d as SqlDialect, 'a`]"b')), ['`a``]"b`', '[a`]]"b]', '"a`]""b"']);
});

test('a query is editable only as one table read column by column under the columns own names', () => {
  const table = (sql: string) => detectSingleTable(sql);
  assert.deepEqual(table('-- x\nSELECT * FROM "public"."my t" WHERE a = 1'), { schema: 'public', table: 'my t' });
  assert.deepEqual(table('select id, name from `items` limit 5'), { schema: '', table: 'items' });
  assert.deepEqual(table('SELECT TOP 100 * FROM [dbo].[x]'), { schema: 'dbo', table: 'x' });
  for (const sql of ['select * from a join b on a.id = b.id', 'select * from a, b', 'select distinct x from a',
    'select x from a union select x from b', 'update a set x = 1', 'select count(*) from a group by x',
    'select (select 1 from b) from a']) {
    assert.equal(table(sql), null, sql);
  }
  const reason = (sql: string) => selectListReason(sql, table(sql)!);
  assert.equal(reason('select * from t'), '');
  assert.equal(reason('select id, "Name", t.price, t.* from t'), '');
  assert.match(reason('select id, name as price from t'), /«name as price»/);
  assert.match(reason('select id, price * 2 from t'), /«price \* 2»/);
  assert.match(reason('select id, lower(name) from t'), /«lower\(name\)»/);
  assert.match(reason('select id, other.name from t'), /«other\.name»/);
});

test('clipboard and CSV forms keep every value whole', () => {
  assert.deepEqual([null, 'a\tb', 'l1\nl2', 'plain'].map(tsvValue), ['', '"a\\tb"', '"l1\\nl2"', 'plain']);
  assert.equal(csvText(['a', 'b'], [['x;y', 'say "hi"'], [null, 'p']]), 'a,b\n"x;y","say ""hi"""\n,p\n');
});

test('sorting: numbers by value, nulls last in both directions', () => {
  const values = ['10', null, '9', 'b', 'a'];
  const sorted = (dir: 1 | -1) => [...values].sort((x, y) => compareCells(x, y, dir));
  assert.deepEqual(sorted(1).slice(0, 2), ['9', '10']);
  assert.equal(sorted(1).at(-1), null);
  assert.equal(sorted(-1).at(-1), null);
});

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { changeMarks, editorLines, textLines, type LineMark } from '../src/contrib/scm/marks';
import { gitIndexOf, gitStatusClass, groupsOf, rowCode } from '../src/contrib/scm/model';
import type { GitFile, Status } from '../src/platform/types';

const file = (rel: string, index: string, work: string, conflict = false): GitFile => ({
  path: `C:\\Repo\\${rel.replace(/\//g, '\\')}`, rel, index, work, conflict,
});

test('a file takes the colour of its strongest state', () => {
  const cases: [GitFile, string][] = [
    [file('a', 'U', 'U', true), 'git-conf'],
    [file('a', 'A', 'A', true), 'git-conf'],
    [file('a', '?', '?'), 'git-new'],
    [file('a', 'A', 'D'), 'git-add'],
    [file('a', '.', 'D'), 'git-del'],
    [file('a', 'R', 'M'), 'git-mod'],
  ];
  for (const [f, cls] of cases) assert.equal(gitStatusClass(f), cls, `${f.index}${f.work} ${f.conflict}`);
});

test('a conflict is in its own group only; a file staged and changed again is in both others', () => {
  const both = file('both', 'M', 'M');
  const conflict = file('c', 'U', 'U', true);
  const untracked = file('u', '?', '?');
  const groups = groupsOf([both, conflict, untracked, file('s', 'A', '.')]);
  assert.deepEqual(groups.conflicts, [conflict]);
  assert.deepEqual(groups.staged.map((f) => f.rel), ['both', 's']);
  assert.deepEqual(groups.changes.map((f) => f.rel), ['both', 'u']);
  assert.equal(rowCode(untracked, 'work'), 'U');
  assert.equal(rowCode(both, 'index'), 'M');
});

test('the index finds files and their folders up to the root whatever the letter case of a drive path', () => {
  const status: Status = {
    root: 'C:\\Repo', env: { kind: 'windows', distro: '' }, branch: 'main', head: 'abc1234', upstream: '', ahead: 0, behind: 0,
    files: [file('src/lib/a.go', '.', 'M'), file('src/b.go', '?', '?'), file('top.go', 'A', '.')],
  };
  const index = gitIndexOf(status);
  assert.equal(index.files.get('c:\\repo\\src\\lib\\a.go'), 'git-mod');
  assert.equal(index.files.get('c:\\repo\\src\\b.go'), 'git-new');
  assert.deepEqual([...index.dirs].sort(), ['c:\\repo', 'c:\\repo\\src', 'c:\\repo\\src\\lib']);
});

test('change marks name exactly the lines that differ from the committed text', () => {
  const head = 'one\ntwo\nthree\n';
  const cases: [name: string, current: string, lines: number, marks: LineMark[]][] = [
    ['unchanged, committed with CRLF', 'one\r\ntwo\r\nthree\r\n', 4, []],
    ['a line typed in the middle', 'one\nnew\ntwo\nthree\n', 5, [{ line: 2, kind: 'add' }]],
    ['a line typed at the end', 'one\ntwo\nthree\nfour\n', 5, [{ line: 4, kind: 'add' }]],
    ['a line changed', 'one\nTWO\nthree\n', 4, [{ line: 2, kind: 'mod' }]],
    ['a block changed into more lines', 'one\n2a\n2b\nthree\n', 5, [{ line: 2, kind: 'mod' }, { line: 3, kind: 'mod' }]],
    ['a line removed', 'one\nthree\n', 3, [{ line: 2, kind: 'del' }]],
    ['the last line removed without a final line break', 'one\ntwo', 2, [{ line: 2, kind: 'del', atEnd: true }]],
    ['everything removed', '', 1, [{ line: 1, kind: 'del' }]],
  ];
  for (const [name, current, lines, marks] of cases) assert.deepEqual(changeMarks(head, current, lines), marks, name);
});

test('the editor\'s lines read as the same text: a final empty line is the last line break', () => {
  assert.deepEqual(editorLines(['a', 'b', '']), textLines('a\r\nb\r\n'));
  assert.deepEqual(editorLines(['a', 'b']), textLines('a\nb'));
  assert.deepEqual(changeMarks('one\ntwo\nthree\n', 'one\ntwo\ntwo\nthree\n', 5), [{ line: 3, kind: 'add' }]);
});

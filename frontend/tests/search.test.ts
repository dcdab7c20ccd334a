import assert from 'node:assert/strict';
import { test } from 'node:test';

import { mergeResults } from '../src/contrib/search/merge';
import { previewReplacement, regexError } from '../src/contrib/search/replacement';
import { remember } from '../src/contrib/search/state';
import type { FileResult, SearchResult } from '../src/platform/types';

const hit = { line: 1, col: 0, len: 1, preview: 'x', prevCol: 0 };
const file = (path: string, n: number): FileResult => ({ path, rel: path.split('/').pop()!, matches: Array(n).fill(hit) });
const answer = (files: FileResult[], scanned: number, truncated = false): SearchResult => ({
  files, total: files.reduce((s, f) => s + f.matches!.length, 0), truncated, scanned,
});

test('merged folders keep one copy of a file by path identity, counted once', () => {
  const outer = answer([file('/p/a.go', 2), file('/p/inner/b.go', 3), file('/p/A.go', 1)], 10);
  const inner = answer([file('/p/inner/b.go', 3)], 4, true);
  const merged = mergeResults([outer, null, inner]);
  // On Linux /p/A.go and /p/a.go are two files: nothing is folded here.
  assert.deepEqual(merged.files!.map((f) => f.path), ['/p/a.go', '/p/inner/b.go', '/p/A.go']);
  assert.equal(merged.total, 6);
  assert.equal(merged.scanned, 14);
  assert.equal(merged.truncated, true);

  const drive = mergeResults([answer([file('C:\\P\\x.go', 1)], 1), answer([file('c:/p/X.go', 1)], 1)]);
  assert.equal(drive.files!.length, 1);
  assert.equal(drive.total, 1);
  assert.equal(mergeResults([null]).files, null);
});

test('the replacement preview follows the back end\'s template forms', () => {
  const regex = { regex: true, caseSensitive: false, wholeWord: false };
  const cases: [matched: string, pattern: string, options: typeof regex, replacement: string, shown: string][] = [
    ['foo-bar', '(\\w+)-(\\w+)', regex, '${2}_$1', 'bar_foo'],
    // As on the back end, a bare name runs as long as it can: "$2_" is a group of that name.
    ['foo-bar', '(\\w+)-(\\w+)', regex, '$2_$1', 'foo'],
    ['foo-bar', '(\\w+)-(\\w+)', regex, '$$1 $ $9', '$1 $ '],
    ['foo-bar', '(?P<a>\\w+)-(?P<b>\\w+)', regex, '${b}.${a}', 'bar.foo'],
    ['foo-bar', '(\\w+)-bar', regex, '${1}!', 'foo!'],
    ['FOO', 'foo', regex, 'x', 'x'],
    ['FOO', 'foo', { ...regex, caseSensitive: true }, 'x', 'FOO'],
    ['foo-bar', '(\\w+)-', { ...regex, regex: false }, '$1', '$1'],
    ['ab', '(?<=x)', regex, 'y', 'ab'],
    ['a', '(', regex, 'kept', 'kept'],
  ];
  for (const [matched, pattern, options, replacement, shown] of cases) {
    assert.equal(previewReplacement(matched, pattern, options, replacement), shown, `${pattern} ${replacement}`);
  }
});

test('the page refuses an unbalanced expression and takes the back end\'s named groups', () => {
  assert.match(regexError('a(') ?? '', /Invalid regular expression/);
  assert.equal(regexError('(?P<x>a)\\1'), null);
});

test('history: most recent first, no duplicates, at most thirty', () => {
  let h: string[] = [];
  for (let i = 0; i < 40; i++) h = remember(h, `q${i}`);
  h = remember(remember(h, 'q35'), '');
  assert.equal(h.length, 30);
  assert.deepEqual(h.slice(0, 3), ['q35', 'q39', 'q38']);
});

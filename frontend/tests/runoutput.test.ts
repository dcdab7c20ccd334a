import assert from 'node:assert/strict';
import { test } from 'node:test';

import { exitLine, splitReferences, stripEscapes } from '../src/base/runoutput';

test('file references in compiler and interpreter messages, with the text around them kept', () => {
  const cases: [string, string, { file: string; line: number; column?: number } | null][] = [
    ['hello.go:12:5: undefined: x', 'hello.go:12:5', { file: 'hello.go', line: 12, column: 5 }],
    ['at ./src/App.java:40)', './src/App.java:40', { file: './src/App.java', line: 40 }],
    ['C:\\work\\x.php:7 fails', 'C:\\work\\x.php:7', { file: 'C:\\work\\x.php', line: 7 }],
    ['/home/user/app/hello.go:3 x', '/home/user/app/hello.go:3', { file: '/home/user/app/hello.go', line: 3 }],
    ['Fatal error: boom in C:\\site\\index.php on line 3', 'in C:\\site\\index.php on line 3',
      { file: 'C:\\site\\index.php', line: 3 }],
    ['#0 /var/www/lib.php(21): f()', '/var/www/lib.php(21)', { file: '/var/www/lib.php', line: 21 }],
    ['config.yaml:9 and run.sh:2', 'config.yaml:9', { file: 'config.yaml', line: 9 }],
    ['main.c:4:1 is not ours', '', null],
    ['version 1.2:3', '', null],
  ];
  for (const [text, linked, ref] of cases) {
    const pieces = splitReferences(text);
    assert.equal(pieces.map((p) => p.text).join(''), text, text);
    const first = pieces.find((p) => p.ref);
    assert.equal(first?.text ?? '', linked, text);
    assert.deepEqual(first?.ref ?? null, ref, text);
  }
  assert.equal(splitReferences('config.yaml:9 and run.sh:2').filter((p) => p.ref).length, 2);
});

test('escape sequences never reach the panel, the text between them does', () => {
  assert.equal(stripEscapes('\x1b[31mred\x1b[0m \x1b[?25lplain\x1b]0;title\x07 end\x1b[2K'), 'red plain end');
});

test('a run ends with its code and its time in seconds', () => {
  assert.equal(exitLine(2, 350), '\nProceso terminado con código 2 (0.35 s)\n');
  assert.equal(exitLine(0, 1234), '\nProceso terminado con código 0 (1.23 s)\n');
});

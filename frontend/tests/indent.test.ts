import assert from 'node:assert/strict';
import { test } from 'node:test';

import { detectIndentation } from '../src/base/indent';

test('a file keeps the indentation it already has', () => {
  const cases: [string, string, ReturnType<typeof detectIndentation>][] = [
    ['tab-indented shell script', '#!/bin/sh\nif true; then\n\tcat <<-EOF\n\t\thola\n\tEOF\nfi\n', { insertSpaces: false }],
    ['Makefile', 'all:\n\tgo build ./...\n\ttest:\n\tgo test ./...\n', { insertSpaces: false }],
    ['two-space JSON', '{\n  "editor": {\n    "fontSize": 14,\n    "tabSize": 4\n  },\n  "x": [\n    1\n  ]\n}\n', { insertSpaces: true, tabSize: 2 }],
    ['four-space Java with doc comments', 'class A {\n    /**\n     * Doc.\n     */\n    void f() {\n        g();\n    }\n}\n', { insertSpaces: true, tabSize: 4 }],
    ['CRLF and blank lines with blanks', 'a:\r\n    b\r\n        \r\n    c:\r\n        d\r\n', { insertSpaces: true, tabSize: 4 }],
    ['Go with a space-aligned continuation', 'func f() {\n\tx := 1\n\ty := 2\n\treturn\n}\n  // aligned\n', { insertSpaces: false }],
    ['one indented line of a single space', 'a\n b\n', { insertSpaces: true }],
  ];
  for (const [what, text, expected] of cases) assert.deepEqual(detectIndentation(text), expected, what);
});

test('a new or unindented file has no indentation of its own', () => {
  for (const text of ['', 'package main\n', 'uno\ndos\n\n   \ntres', '\t\n  \n']) assert.equal(detectIndentation(text), null, JSON.stringify(text));
});

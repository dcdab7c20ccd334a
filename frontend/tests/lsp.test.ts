import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  announcedLanguage, configurationFor, countProblems, isMissingServer, markerSeverity, rangesMeet, serverName, syncKind,
  toMarkdown,
} from '../src/contrib/lsp/protocol';

test('server markup becomes untrusted Markdown; plain text shows literally', () => {
  const cases: [name: string, markup: unknown, value: string | undefined][] = [
    ['missing', undefined, undefined],
    ['a string is Markdown', '**bold**', '**bold**'],
    ['plain text is escaped', { kind: 'plaintext', value: 'a_b *c* <d> [e](f) #1' }, 'a\\_b \\*c\\* \\<d\\> \\[e\\]\\(f\\) \\#1'],
    ['Markdown content is kept', { kind: 'markdown', value: '`x`' }, '`x`'],
    ['a code object is fenced', { language: 'go', value: 'func f()' }, '```go\nfunc f()\n```'],
    ['marked strings are joined by an empty line', ['text', { language: 'sh', value: 'ls' }], 'text\n\n```sh\nls\n```'],
    ['an object without value is empty', { kind: 'markdown' }, ''],
  ];
  for (const [name, markup, value] of cases) {
    const md = toMarkdown(markup);
    assert.equal(md?.value, value, name);
    if (md) assert.deepEqual([md.isTrusted, md.supportHtml], [false, false], `${name}: never trusted, never HTML`);
  }
});

test('workspace configuration answers the language section, its dotted paths, and null elsewhere', () => {
  const settings = { ui: { completion: { usePlaceholders: true } }, staticcheck: false };
  const cases: [language: string, section: string | undefined, expected: unknown][] = [
    ['go', undefined, settings],
    ['go', '', settings],
    ['go', 'gopls', settings],
    ['go', 'gopls.ui.completion', { usePlaceholders: true }],
    ['go', 'gopls.staticcheck', false],
    ['go', 'gopls.ui.missing', null],
    ['go', 'goplsx', null],
    ['go', 'editor', null],
    ['shell', 'bashIde', null],
    ['shell', undefined, settings],
  ];
  for (const [language, section, expected] of cases) {
    assert.deepEqual(configurationFor(language, settings, section), expected, `${language} ${section}`);
  }
  assert.deepEqual(configurationFor('php', null, 'intelephense'), {});
});

test('names, announced languages and the texts of a missing program', () => {
  assert.equal(serverName('/opt/x/bash-language-server start', 'shell'), 'bash-language-server');
  assert.equal(serverName('intelephense --stdio', 'php'), 'intelephense');
  assert.equal(serverName('C:\\tools\\pyright.exe --stdio', 'python'), 'pyright.exe');
  assert.equal(serverName('', 'go'), 'go');
  assert.equal(announcedLanguage('typescript', '/a/App.TSX'), 'typescriptreact');
  assert.equal(announcedLanguage('javascript', '/a/x.jsx'), 'javascriptreact');
  assert.equal(announcedLanguage('shell', '/a/x.sh'), 'shellscript');
  assert.equal(announcedLanguage('go', '/a/x.go'), 'go');
  for (const text of ["'gopls' is not recognized as an internal or external command", 'sh: 1: gopls: not found', 'No such file or directory']) {
    assert.ok(isMissingServer(text), text);
  }
  assert.ok(!isMissingServer('panic: runtime error'));
});

test('synchronisation kind, severities, problem counts and touching ranges', () => {
  assert.equal(syncKind({ textDocumentSync: 2 }), 2);
  assert.equal(syncKind({ textDocumentSync: { change: 2 } }), 2);
  assert.equal(syncKind({}), 0);
  assert.deepEqual([1, 2, 3, 4, undefined, 9].map(markerSeverity), [8, 4, 2, 1, 8, 8]);
  const r = (l1: number, c1: number, l2: number, c2: number) => ({ start: { line: l1, character: c1 }, end: { line: l2, character: c2 } });
  assert.deepEqual(countProblems([{ range: r(0, 0, 0, 1), message: 'a' }, { range: r(0, 0, 0, 1), message: 'b', severity: 2 },
    { range: r(0, 0, 0, 1), message: 'c', severity: 3 }]), { errors: 1, warnings: 1 });
  assert.ok(rangesMeet(r(1, 0, 1, 5), r(1, 5, 1, 5)), 'touching counts');
  assert.ok(rangesMeet(r(0, 0, 3, 0), r(1, 2, 1, 3)));
  assert.ok(!rangesMeet(r(1, 0, 1, 4), r(1, 5, 1, 6)));
});

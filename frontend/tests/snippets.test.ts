import assert from 'node:assert/strict';
import { test } from 'node:test';

import { parseSnippets, snippetPreview } from '../src/contrib/snippets/snippetfile';
import { BUILT_IN, surroundTemplates } from '../src/contrib/snippets/templates';

test('the user file may carry comments and trailing commas; strings stay untouched', () => {
  const text = `{
    // Go snippets
    "go": {
      "log": { "prefix": ["lg", "logf"], "body": ["log.Printf(\\"http://x // y\\")", "$0"], },
      /* a block
         comment */ "todo": { "body": "// TODO, ]" },
    },
    "bash": { "sb": { "prefix": "sb", "body": 7, "description": "d" } },
  }`;
  const parsed = parseSnippets(text);
  const go = parsed.get('go')!;
  assert.deepEqual(go.map((s) => s.prefix), ['lg', 'logf', 'todo']);
  assert.equal(go[0]!.body, 'log.Printf("http://x // y")\n$0');
  assert.equal(go[0]!.description, 'log');
  assert.equal(go[2]!.body, '// TODO, ]');
  assert.deepEqual(parsed.get('shell'), [{ prefix: 'sb', description: 'd', body: '7', user: true }]);
  assert.throws(() => parseSnippets('{"go": '));
});

test('built-in templates: 85 in all, each a body with a tab stop or a final position', () => {
  const counts = Object.fromEntries(Object.entries(BUILT_IN).map(([l, list]) => [l, list.length]));
  assert.deepEqual(counts, { go: 24, java: 22, php: 24, shell: 15 });
  for (const list of Object.values(BUILT_IN)) {
    for (const s of list) assert.match(s.body, /\$\{?\d/, `${s.prefix}: ${s.body}`);
  }
  assert.equal(BUILT_IN.go!.find((s) => s.prefix === 'iferr')!.body, 'if err != nil {\n\treturn ${1:err}\n}');
  assert.deepEqual(surroundTemplates('sql').map((t) => t.label), ['( … )', '" … "', '/* … */']);
  assert.equal(surroundTemplates('go').length, 7);
});

test('completion previews show defaults and drop bare tab stops', () => {
  assert.equal(snippetPreview('if ${1:cond} {\n\t$0\n}'), 'if cond {\n\t\n}');
});

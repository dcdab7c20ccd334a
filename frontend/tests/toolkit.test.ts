import assert from 'node:assert/strict';
import { test } from 'node:test';

import { fileBadge } from '../src/ui/fileicon';
import { fuzzyMatch, highlightRuns } from '../src/base/fuzzy';
import { baseName, dirName, envLabel, errorText, relativePath, sameEnv } from '../src/base/paths';

test('fuzzyMatch scores word starts, runs and the file name; greedy from the left', () => {
  const cases: [string, string, number | null, number[]][] = [
    ['rg', 'run.go', 13.94, [0, 4]],
    ['run', 'src/run.go', 11.9, [1, 5, 6]],
    ['xyz', 'abc', null, []],
    ['', 'anything', 0, []],
    ['GS', 'getStatus.go', 14 - 0.12, [0, 3]],
  ];
  for (const [pattern, text, score, positions] of cases) {
    const m = fuzzyMatch(pattern, text);
    if (score === null) {
      assert.equal(m, null, `${pattern} in ${text}`);
      continue;
    }
    assert.ok(m, `${pattern} in ${text}`);
    assert.ok(Math.abs(m.score - score) < 1e-9, `${pattern} in ${text}: ${m.score}`);
    assert.deepEqual(m.positions, positions);
  }
  assert.deepEqual(highlightRuns('run.go', [0, 4]), [
    { text: 'r', hit: true },
    { text: 'un.', hit: false },
    { text: 'g', hit: true },
    { text: 'o', hit: false },
  ]);
});

test('path helpers take both separators and ignore letter case', () => {
  assert.equal(baseName('C:\\p\\a\\b.go'), 'b.go');
  assert.equal(baseName('\\\\wsl.localhost\\Ubuntu\\home\\me\\'), 'me');
  assert.equal(baseName('/tmp/x/'), 'x');
  assert.equal(dirName('C:\\p\\a.go'), 'C:\\p');
  assert.equal(dirName('/a'), '/a');
  assert.equal(dirName('name'), 'name');
  assert.equal(relativePath('C:\\P', 'c:\\p\\a\\b.go'), 'a\\b.go');
  assert.equal(relativePath('C:\\P', 'D:\\q\\b.go'), 'D:\\q\\b.go');
  assert.equal(relativePath('', '/x'), '/x');
  assert.equal(errorText('plain'), 'plain');
  assert.equal(errorText(new Error('boom')), 'boom');
  assert.equal(envLabel(undefined), 'Windows');
  assert.equal(envLabel({ kind: 'wsl', distro: 'Ubuntu' }), 'WSL: Ubuntu');
  assert.equal(envLabel({ kind: '', distro: 'x' }), 'Windows');
  assert.ok(sameEnv({ kind: 'windows', distro: 'a' }, { kind: 'windows', distro: 'b' }));
  assert.ok(!sameEnv({ kind: 'wsl', distro: 'a' }, { kind: 'wsl', distro: 'b' }));
});

test('file badges by name and extension', () => {
  const cases: [string, string, string][] = [
    ['main.go', 'go', 'GO'],
    ['go.MOD', 'go', 'MOD'],
    ['Dockerfile', 'cfg', 'DK'],
    ['makefile', 'cfg', 'MK'],
    ['run.sh', 'sh', '$_'],
    ['index.phtml', 'php', 'PHP'],
    ['notes.markdown', 'txt', 'MAR'],
    ['LICENSE', 'txt', '·'],
    ['a.yaml', 'cfg', 'YML'],
  ];
  for (const [name, kind, text] of cases) assert.deepEqual(fileBadge(name), { kind, text }, name);
});

import { detectLanguage, languageLabel } from '../src/editor/languages';

test('language detection: name, extension, then the "#!" line', () => {
  const langs = [
    { id: 'go', extensions: ['.go'], aliases: ['Go'] },
    { id: 'yaml', extensions: ['.yaml', '.yml'], aliases: ['YAML'] },
    { id: 'markdown', extensions: ['.md'], aliases: ['Markdown'] },
  ];
  const cases: [string, string, string][] = [
    ['C:\\p\\Dockerfile', '', 'dockerfile'],
    ['/x/Makefile', '', 'shell'],
    ['/x/go.mod', '', 'go'],
    ['/x/.env', '', 'shell'],
    ['/x/run.KSH', '', 'shell'],
    ['/x/index.php8', '', 'php'],
    ['/x/a.yml', '', 'yaml'],
    ['/x/script', '#!/usr/bin/env bash\necho', 'shell'],
    ['/x/tool', '#!/usr/bin/php\n<?php', 'php'],
    ['/x/cli', '#!/usr/bin/env node\r\n', 'javascript'],
    ['/x/notes', '#!/usr/bin/env python3', 'plaintext'],
    ['/x/a.unknownext', '', 'plaintext'],
  ];
  for (const [path, content, id] of cases) assert.equal(detectLanguage(path, content, langs), id, path);
  assert.equal(languageLabel('shell', langs), 'Bash');
  assert.equal(languageLabel('markdown', langs), 'Markdown');
  assert.equal(languageLabel('nope', langs), 'nope');
});

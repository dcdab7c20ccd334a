import assert from 'node:assert/strict';
import { test } from 'node:test';

import { blockLanguage, headingIds, isAbsoluteAddress, resolveReference } from '../src/contrib/preview/references';

test('relative references resolve from the document folder and never climb above its root', () => {
  const cases: [folder: string, ref: string, project: string, want: string][] = [
    ['C:\\p\\docs', 'img/a.png', '', 'C:\\p\\docs\\img\\a.png'],
    ['C:\\p\\docs', '../../../x.png', '', 'C:\\x.png'],
    ['C:\\p\\docs', '/logo.png', 'C:\\p', 'C:\\p\\logo.png'],
    ['C:\\p\\docs', './a%20b.md?x=1#part', '', 'C:\\p\\docs\\a b.md'],
    ['C:\\p\\docs', 'D:/other/x.md', '', 'D:\\other\\x.md'],
    ['\\\\wsl.localhost\\Ubuntu\\home', '../../../x.md', '', '\\\\wsl.localhost\\Ubuntu\\x.md'],
    ['/home/ana/docs', '../img/a.png', '', '/home/ana/img/a.png'],
    ['/home/ana/docs', '../../../../x', '', '/x'],
    ['/home/ana/docs', '/logo.png', '/home/ana', '/home/ana/logo.png'],
    ['/home/ana/docs', 'bad%zz.md', '', '/home/ana/docs/bad%zz.md'],
  ];
  for (const [folder, ref, project, want] of cases) assert.equal(resolveReference(folder, ref, project), want, `${folder} + ${ref}`);
});

test('absolute addresses are schemes, not drive letters', () => {
  const cases: [string, boolean][] = [
    ['https://x.org', true], ['javascript:alert(1)', true], ['ftp://h', true], ['mailto:a@b', true],
    ['C:\\x.png', false], ['c:/x.png', false], ['img/a.png', false], ['#uso', false],
  ];
  for (const [ref, absolute] of cases) assert.equal(isAbsoluteAddress(ref), absolute, ref);
});

test('heading anchors: letters and digits of any script, repeats numbered', () => {
  assert.deepEqual(headingIds(['Uso', ' Uso ', 'Año 2024: ¿qué?', 'Über uns', 'a_b-c', 'Uso']), ['uso', 'uso-1', 'año-2024-qué', 'über-uns', 'a_b-c', 'uso-2']);
});

test('fenced block names map to the editor languages', () => {
  const languages = [{ id: 'go', aliases: ['Go'] }, { id: 'shell', aliases: ['sh'] }, { id: 'cpp', aliases: ['C++', 'Cpp'] }];
  assert.equal(blockLanguage('golang', languages), 'go');
  assert.equal(blockLanguage('Bash', languages), 'shell');
  assert.equal(blockLanguage('c++', languages), 'cpp');
  assert.equal(blockLanguage('klingon', languages), null);
});

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { envOfPath, projectWidgetText, renameSelection, windowTitle, withRecent } from '../src/base/folders';
import { isUnder, shareDistro } from '../src/base/paths';
import { linuxJoin, linuxOfShare, linuxParent, linuxTrim, sharePath } from '../src/base/linuxpaths';

const win = { kind: 'windows', distro: '' };

test('window title and project widget follow the open projects', () => {
  assert.equal(windowTitle([], ''), 'talvoro');
  assert.equal(windowTitle(['C:\\src\\api'], 'C:\\src\\api'), 'api — talvoro');
  assert.equal(windowTitle(['C:\\a', 'C:\\b'], 'C:\\b'), 'talvoro (2 proyectos)');
  assert.equal(projectWidgetText([], ''), 'Sin proyecto');
  assert.equal(projectWidgetText(['C:\\a'], 'C:\\a'), 'a');
  assert.equal(projectWidgetText(['C:\\a', 'C:\\b', 'C:\\c'], 'C:\\b'), 'b (+2)');
});

test('the recent list holds each folder once, whatever its case, and at most 12', () => {
  const many = Array.from({ length: 12 }, (_, i) => `C:\\p${i}`);
  const next = withRecent(many, 'c:\\P5');
  assert.equal(next.length, 12);
  assert.equal(next[0], 'c:\\P5');
  assert.equal(next.filter((p) => p.toLowerCase() === 'c:\\p5').length, 1);
  assert.deepEqual(withRecent(many, 'C:\\new').slice(-1), ['C:\\p10']);
});

test('share paths name their distribution; other paths take the selected environment', () => {
  assert.equal(shareDistro('\\\\wsl.localhost\\Ubuntu\\home\\ana'), 'Ubuntu');
  assert.equal(shareDistro('\\\\WSL$\\Debian'), 'Debian');
  assert.equal(shareDistro('C:\\src'), '');
  assert.deepEqual(envOfPath('\\\\wsl.localhost\\Ubuntu\\home\\ana\\app', win), { kind: 'wsl', distro: 'Ubuntu' });
  assert.deepEqual(envOfPath('C:\\src', { kind: 'wsl', distro: 'Debian' }), { kind: 'wsl', distro: 'Debian' });
  assert.equal(isUnder('C:\\Src\\a.go', 'c:\\src'), true);
  assert.equal(isUnder('C:\\src2\\a.go', 'C:\\src'), false);
  assert.equal(isUnder('/tmp/p/x/a.go', '/tmp/p'), true);
});

test('renaming pre-selects the name before its extension', () => {
  assert.deepEqual(renameSelection('a.go'), [0, 1]);
  assert.deepEqual(renameSelection('archive.tar.gz'), [0, 11]);
  assert.deepEqual(renameSelection('.env'), [0, 4]);
  assert.deepEqual(renameSelection('Makefile'), [0, 8]);
});

test('Linux paths of the WSL picker', () => {
  assert.equal(linuxParent('/'), '/');
  assert.equal(linuxParent('/home'), '/');
  assert.equal(linuxParent('/home/ana'), '/home');
  assert.equal(linuxJoin('/', 'home'), '/home');
  assert.equal(linuxJoin('/home', 'ana'), '/home/ana');
  assert.equal(linuxTrim('/home/ana//'), '/home/ana');
  assert.equal(linuxTrim('///'), '/');
  assert.equal(sharePath('Ubuntu', '/'), '\\\\wsl.localhost\\Ubuntu\\');
  assert.equal(sharePath('Ubuntu', '/home/ana'), '\\\\wsl.localhost\\Ubuntu\\home\\ana');
  assert.equal(linuxOfShare('\\\\wsl.localhost\\Ubuntu\\home\\ana'), '/home/ana');
  assert.equal(linuxOfShare('\\\\wsl$\\Ubuntu'), '/');
});

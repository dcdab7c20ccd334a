import assert from 'node:assert/strict';
import { test } from 'node:test';

import { envOfPath } from '../src/base/folders';
import { linuxOfShare } from '../src/base/linuxpaths';
import { isUnder, isWslPath, pathKey, relativePath, samePath, shareDistro } from '../src/base/paths';

test('two spellings are one file on drives and shares, never on POSIX paths', () => {
  const cases: [a: string, b: string, same: boolean][] = [
    ['/tmp/A.txt', '/tmp/a.txt', false],
    ['/tmp/a.txt', '/tmp/a.txt', true],
    ['C:\\Src\\A.go', 'c:\\src\\a.go', true],
    ['C:/src/a.go', 'c:\\SRC\\a.go', true],
    ['\\\\wsl.localhost\\Ubuntu\\home\\Ana', '\\\\WSL.LOCALHOST\\ubuntu\\home\\ana', true],
    ['\\\\server\\Share\\x', '\\\\SERVER\\share\\X', true],
    ['C:\\a', 'D:\\a', false],
    ['talvoro:/Configuración', 'talvoro:/configuración', false],
  ];
  for (const [a, b, same] of cases) {
    assert.equal(samePath(a, b), same, `${a} / ${b}`);
    assert.equal(pathKey(a) === pathKey(b), same, `${a} / ${b} keys`);
  }
});

test('isUnder and relativePath agree on what lies below a root', () => {
  const cases: [path: string, root: string, under: boolean, rel: string][] = [
    ['C:\\Src\\a.go', 'c:\\src', true, 'a.go'],
    ['C:\\src2\\a.go', 'C:\\src', false, 'C:\\src2\\a.go'],
    ['C:\\src', 'C:\\src\\', true, ''],
    ['/tmp/p/x/a.go', '/tmp/p', true, 'x/a.go'],
    ['/tmp/P/a.go', '/tmp/p', false, '/tmp/P/a.go'],
    ['/tmp/pq/a.go', '/tmp/p', false, '/tmp/pq/a.go'],
    ['/etc/hosts', '/', true, 'etc/hosts'],
    ['\\\\wsl$\\Ubuntu\\home\\ana\\m.go', '\\\\wsl$\\ubuntu\\home', true, 'ana\\m.go'],
  ];
  for (const [path, root, under, rel] of cases) {
    assert.equal(isUnder(path, root), under, `${path} under ${root}`);
    assert.equal(relativePath(root, path), rel, `${path} from ${root}`);
  }
});

test('one WSL share pattern: both spellings, any case, nothing else', () => {
  const cases: [path: string, distro: string, linux: string][] = [
    ['\\\\wsl.localhost\\Ubuntu\\home\\ana', 'Ubuntu', '/home/ana'],
    ['\\\\WSL$\\Debian', 'Debian', '/'],
    ['\\\\wsl$\\Debian\\', 'Debian', '/'],
    ['\\\\wslhost\\Ubuntu\\x', '', '/'],
    ['\\\\wsl.localhostX\\Ubuntu', '', '/'],
    ['C:\\wsl$\\Ubuntu', '', '/'],
    ['/home/ana', '', '/'],
  ];
  const selected = { kind: 'windows', distro: '' };
  for (const [path, distro, linux] of cases) {
    assert.equal(shareDistro(path), distro, path);
    assert.equal(isWslPath(path), distro !== '', path);
    assert.equal(linuxOfShare(path), linux, path);
    assert.deepEqual(envOfPath(path, selected), distro ? { kind: 'wsl', distro } : selected, path);
  }
});

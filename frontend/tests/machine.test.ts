import assert from 'node:assert/strict';
import { test } from 'node:test';

import { hostTexts, setMachine } from '../src/base/machine';
import { envLabel } from '../src/base/paths';

test('the host environment and the host-named texts name the host the back end runs on', () => {
  const host = { kind: 'windows', distro: '' };
  assert.equal(envLabel(host), 'Windows');
  setMachine({ os: 'linux', wsl: false });
  try {
    assert.equal(envLabel(host), 'Linux');
    assert.equal(envLabel({ kind: 'wsl', distro: 'Ubuntu' }), 'WSL: Ubuntu');
    const linux = hostTexts();
    assert.equal(linux.reveal, 'Mostrar en la carpeta');
    assert.equal(linux.openFolder, 'Abrir carpeta…');
    assert.doesNotMatch(Object.values(linux).join('\n'), /Windows|WSL/);
    assert.match(hostTexts({ os: 'linux', wsl: true }).selectEnv, /\(Linux \/ WSL\)/);
  } finally {
    setMachine({ os: 'windows', wsl: true });
  }
  assert.equal(hostTexts().reveal, 'Mostrar en el Explorador de Windows');
  assert.equal(hostTexts().openFolder, 'Abrir carpeta de Windows…');
});

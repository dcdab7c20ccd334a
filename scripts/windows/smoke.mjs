// talvoro.exe --serve under wine answers over the bridge: its version, the folder it was started
// on, a file it reads, and a search of that folder. Run by scripts/windows/test.sh, which sets up
// the wine prefix.
//   node scripts/windows/smoke.mjs path/to/talvoro.exe SOURCE_DIR
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [exe, root] = process.argv.slice(2);
const { bareBridge, spawnServe } = await import(join(root, 'e2e/harness.mjs'));

const work = await mkdtemp(join(tmpdir(), 'talvoro-wine-'));
const project = join(work, 'proyecto ñ');
await mkdir(project);
await writeFile(join(project, 'hola.txt'), 'línea uno\r\nbuscar aquí\r\n');
await writeFile(join(project, 'otro.go'), 'package main\n// buscar\n');
// wine shows the host's root as drive Z:.
const winPath = (p) => `Z:${p.replaceAll('/', '\\')}`;

// Started on the project folder, as a user opening it from the command line.
let served;
try {
  served = await spawnServe(['wine', exe], [winPath(project)], { timeoutMs: 120000 });
  const bridge = await bareBridge(served.port, served.token);

  const version = await bridge.call('Version', []);
  assert.equal(version.error ?? null, null, version.error);
  console.log(`Version: ${version.result}`);

  const state = await bridge.call('GetState', []);
  assert.equal(state.error ?? null, null, state.error);
  assert.equal(state.result.activeFolder, winPath(project));
  console.log('GetState: the folder named with ñ is the open folder');

  const file = await bridge.call('ReadFile', [winPath(join(project, 'hola.txt'))]);
  assert.equal(file.error ?? null, null, file.error);
  assert.equal(file.result.content, 'línea uno\r\nbuscar aquí\r\n');
  assert.equal(file.result.eol, '\r\n');
  console.log('ReadFile: text and line ends as written');

  const query = { pattern: 'buscar', regex: false, caseSensitive: false, wholeWord: false, include: '', exclude: '',
    maxResults: 100, generation: 1 };
  const found = await bridge.call('Search', [winPath(project), query]);
  assert.equal(found.error ?? null, null, found.error);
  assert.equal(found.result.total, 2);
  assert.deepEqual(found.result.files.map((f) => f.rel).sort(), ['hola.txt', 'otro.go']);
  console.log('Search: both files found');
} finally {
  served?.child.kill('SIGTERM');
  await rm(work, { recursive: true, force: true });
}

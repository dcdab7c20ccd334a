// The Windows build under wine beside the Linux build, on the same machine and the same tree:
// bound calls through the bridge (Version, one and sixteen in flight) and a whole-tree search,
// each program started with --serve and driven over its WebSocket. wine is not Windows, so
// there is no target: the figures are printed so that a regression of the Windows build shows.
//   node bench/windows/windows.mjs LINUX_BINARY WINDOWS_EXE TREE
import { spawnSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { bareBridge, spawnServe } from '../../e2e/harness.mjs';
import { percentile } from '../lib/pages.mjs';

const [linuxBin, windowsExe, tree] = process.argv.slice(2).map((a) => a && resolve(a));
if (!tree) {
  console.error('usage: windows.mjs LINUX_BINARY WINDOWS_EXE TREE');
  process.exit(2);
}
const SEARCHES = 3;
const SEQUENTIAL = 2000;
const PARALLEL = 4000;
const query = { pattern: 'EXPORT_SYMBOL_GPL', regex: false, caseSensitive: true, wholeWord: false, include: '',
  exclude: '', maxResults: 1000000, generation: 1 };

async function measure(name, command, folder, env) {
  const { child, port, token } = await spawnServe(command, [], { env, timeoutMs: 120000 });
  const bridge = await bareBridge(port, token);
  try {
    const times = [];
    for (let i = 0; i < SEQUENTIAL; i++) {
      const t = performance.now();
      await bridge.call('Version', []);
      times.push((performance.now() - t) * 1000);
    }
    let sent = 0;
    const began = performance.now();
    const lane = async () => { while (sent < PARALLEL) { sent++; await bridge.call('Version', []); } };
    await Promise.all(Array.from({ length: 16 }, lane));
    const perSecond = PARALLEL / ((performance.now() - began) / 1000);

    const searches = [];
    let total = 0;
    for (let i = 0; i < SEARCHES; i++) {
      const t = performance.now();
      const answer = await bridge.call('Search', [folder, { ...query, generation: i + 1 }]);
      if (answer.error) throw new Error(`${name} search: ${answer.error}`);
      searches.push(performance.now() - t);
      total = answer.result.total;
    }
    const search = percentile(searches, 50);
    console.log(`${name}: Version p50 ${percentile(times, 50).toFixed(0)} us, 16 in flight ${perSecond.toFixed(0)} calls/s;` +
      ` search of the tree ${search.toFixed(0)} ms (median of ${SEARCHES}, ${total} matches)`);
    return { search, total };
  } finally {
    bridge.close();
    child.kill('SIGTERM');
  }
}

// wine in a prefix of its own, with one server kept for the whole run.
const prefix = await mkdtemp(join(tmpdir(), 'talvoro-wine-bench-'));
const wineEnv = { ...process.env, WINEPREFIX: prefix, WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=' };
try {
  spawnSync('wineserver', ['-p'], { env: wineEnv, stdio: 'ignore' });
  spawnSync('wineboot', ['-i'], { env: wineEnv, stdio: 'ignore' });
  const linux = await measure('linux build', [linuxBin], tree, process.env);
  // wine shows the host's root as drive Z:.
  const windows = await measure('talvoro.exe under wine', ['wine', windowsExe], `Z:${tree.replaceAll('/', '\\')}`, wineEnv);
  if (windows.total !== linux.total) console.log(`note: the two found ${linux.total} and ${windows.total} matches`);
  console.log(`ratio ${(windows.search / linux.search).toFixed(2)} (target none: wine is not Windows)`);
} finally {
  spawnSync('wineserver', ['-k'], { env: wineEnv, stdio: 'ignore' });
  await rm(prefix, { recursive: true, force: true });
}

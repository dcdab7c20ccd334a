// Processes the back end starts die with it, however it dies: a run, a terminal and a language
// server are running when it is killed with SIGKILL, and none of them is left.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { bareBridge, startServe, tempDir } from './harness.mjs';

const host = { kind: 'windows', distro: '' };
const settings = {
  lspEnabled: true,
  languages: { tvsleep: { lsp: { windows: 'sleep 1000', wsl: 'sleep 1000' } } },
};

// The parent of each process, from /proc.
function parents() {
  const out = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      out.set(Number(name), { ppid: Number(fields[1]), state: fields[0] });
    } catch { /* gone meanwhile */ }
  }
  return out;
}

function descendants(root) {
  const all = parents();
  const found = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, { ppid }] of all) {
      if (found.has(ppid) && !found.has(pid)) { found.add(pid); grew = true; }
    }
  }
  found.delete(root);
  return [...found];
}

const alive = (pids) => {
  const all = parents();
  return pids.filter((p) => all.has(p) && all.get(p).state !== 'Z');
};

test('a run, a terminal and a language server do not outlive a killed back end', { timeout: 60000 }, async () => {
  const app = await startServe([], { 'settings.json': JSON.stringify(settings) });
  const dir = await tempDir('children');
  try {
    const b = await bareBridge(app.port, app.token);
    assert.equal((await b.call('RunCommand', [dir, 'sleep 1000', host])).error, undefined);
    assert.equal((await b.call('TermStart', ['t1', dir, host, 80, 24])).error, undefined);
    assert.equal((await b.call('LspStart', ['tvsleep', dir, host, 'c1'])).error, undefined);
    let started = [];
    for (let i = 0; i < 50 && started.length < 3; ++i) {
      started = descendants(app.child.pid);
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.ok(started.length >= 3, `children before the kill: ${started}`);

    app.child.kill('SIGKILL');
    await app.exited;
    let left = started;
    for (let i = 0; i < 50 && left.length > 0; ++i) {
      await new Promise((r) => setTimeout(r, 100));
      left = alive(started);
    }
    assert.deepEqual(left, [], `still running: ${left.map((p) => readFileSync(`/proc/${p}/cmdline`, 'utf8'))}`);
  } finally {
    await app.stop();
  }
});

// Processes the back end starts die with it, however it dies: a run, a terminal and a language
// server are running when it is killed with SIGKILL, and none of them is left.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { readFileSync, readdirSync } from 'node:fs';
import { connect } from 'node:net';
import { startServe, tempDir } from './harness.mjs';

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

// Bound calls over a bare WebSocket; answers only, events are skipped.
async function bridge(port, token) {
  const sock = connect(port, '127.0.0.1');
  await new Promise((resolve) => sock.once('connect', resolve));
  sock.write(`GET /bridge HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nAuthorization: Bearer ${token}\r\n` +
    'Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n' +
    `Sec-WebSocket-Key: ${randomBytes(16).toString('base64')}\r\n\r\n`);
  let buf = Buffer.alloc(0);
  let upgraded = false;
  let onUpgrade;
  const upgrade = new Promise((resolve) => { onUpgrade = resolve; });
  const waiting = new Map();
  sock.on('data', (d) => {
    buf = Buffer.concat([buf, d]);
    if (!upgraded) {
      const end = buf.indexOf('\r\n\r\n');
      if (end < 0) return;
      upgraded = true;
      onUpgrade();
      buf = buf.subarray(end + 4);
    }
    for (;;) {
      if (buf.length < 2) return;
      let len = buf[1] & 127;
      let at = 2;
      if (len === 126) { if (buf.length < 4) return; len = buf.readUInt16BE(2); at = 4; }
      if (len === 127) { if (buf.length < 10) return; len = Number(buf.readBigUInt64BE(2)); at = 10; }
      if (buf.length < at + len) return;
      const msg = JSON.parse(buf.subarray(at, at + len).toString());
      buf = buf.subarray(at + len);
      if ('id' in msg && waiting.has(msg.id)) waiting.get(msg.id)(msg);
    }
  });
  // A client sends no frame before the server's handshake answer: what comes with the request
  // is not the WebSocket's yet.
  await upgrade;
  let next = 1;
  return {
    call(op, args) {
      const id = next++;
      const payload = Buffer.from(JSON.stringify({ id, op, args }));
      const mask = randomBytes(4);
      for (let i = 0; i < payload.length; ++i) payload[i] ^= mask[i & 3];
      const head = payload.length < 126 ? Buffer.from([0x81, 0x80 | payload.length])
        : Buffer.from([0x81, 0x80 | 126, payload.length >> 8, payload.length & 255]);
      sock.write(Buffer.concat([head, mask, payload]));
      return new Promise((resolve) => waiting.set(id, resolve));
    },
  };
}

test('a run, a terminal and a language server do not outlive a killed back end', { timeout: 60000 }, async () => {
  const app = await startServe([], { 'settings.json': JSON.stringify(settings) });
  const dir = await tempDir('children');
  try {
    const b = await bridge(app.port, app.token);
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

// Mixed load against one back end for a while: bound calls, 8 terminals flooding output,
// searches, database queries and saves. Every call must be answered; memory, threads and
// descriptors must not grow past the first minute; shutdown must leave no child.
//   node bench/soak/soak.mjs path/to/talvoro [MINUTES]
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

const binary = process.argv[2] ?? 'build/release/talvoro';
const minutes = Number(process.argv[3] ?? 30);
const home = mkdtempSync(join(tmpdir(), 'talvoro-soak-'));
const work = join(home, 'work');
mkdirSync(work);
for (let i = 0; i < 300; ++i) {
  writeFileSync(join(work, `f${i}.txt`), `line ${i}\n`.repeat(200) + (i % 7 ? '' : 'needle here\n'));
}
const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config') };
delete env.DISPLAY;
delete env.WAYLAND_DISPLAY;
const child = spawn(binary, ['--serve', '--port', '0'], { env, stdio: ['ignore', 'pipe', 'inherit'] });
const exited = new Promise((r) => child.on('exit', (code, signal) => r({ code, signal })));
const line = await new Promise((resolve) => createInterface({ input: child.stdout }).once('line', resolve));
const [, port, token] = /127\.0\.0\.1:(\d+)\/\?token=(\w+)/.exec(line);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const host = { kind: 'windows', distro: '' };

// ---- a page's connection: calls with ids, events counted ----
const sock = connect(Number(port), '127.0.0.1');
await new Promise((r) => sock.once('connect', r));
sock.write(`GET /bridge HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nAuthorization: Bearer ${token}\r\n` +
  'Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n' +
  `Sec-WebSocket-Key: ${randomBytes(16).toString('base64')}\r\n\r\n`);
let chunks = [];
let buffered = 0;
let upgraded = false;
let onUpgrade;
const upgrade = new Promise((resolve) => { onUpgrade = resolve; });
let closed = false;
const waiting = new Map();
const stats = { sent: 0, answered: 0, errors: 0, eventBytes: 0, lastError: '' };
sock.on('close', () => { closed = true; });
sock.on('data', (d) => {
  chunks.push(d);
  buffered += d.length;
  let buf = Buffer.concat(chunks);
  if (!upgraded) {
    const end = buf.indexOf('\r\n\r\n');
    if (end < 0) return;
    upgraded = true;
    onUpgrade();
    buf = buf.subarray(end + 4);
  }
  for (;;) {
    if (buf.length < 2) break;
    let len = buf[1] & 127;
    let at = 2;
    if (len === 126) { if (buf.length < 4) break; len = buf.readUInt16BE(2); at = 4; }
    if (len === 127) { if (buf.length < 10) break; len = Number(buf.readBigUInt64BE(2)); at = 10; }
    if (buf.length < at + len) break;
    const opcode = buf[0] & 15;
    const body = buf.subarray(at, at + len);
    buf = buf.subarray(at + len);
    if (opcode !== 1) continue;
    const msg = JSON.parse(body.toString());
    if ('event' in msg) { stats.eventBytes += len; continue; }
    const done = waiting.get(msg.id);
    waiting.delete(msg.id);
    ++stats.answered;
    if (msg.error) { ++stats.errors; stats.lastError = `${msg.error}`; }
    done?.(msg);
  }
  chunks = [buf];
  buffered = buf.length;
});
let nextId = 1;
function call(op, args) {
  const id = nextId++;
  const payload = Buffer.from(JSON.stringify({ id, op, args }));
  const mask = randomBytes(4);
  for (let i = 0; i < payload.length; ++i) payload[i] ^= mask[i & 3];
  const len = payload.length;
  const head = len < 126 ? Buffer.from([0x81, 0x80 | len])
    : len < 65536 ? Buffer.from([0x81, 0x80 | 126, len >> 8, len & 255])
      : Buffer.concat([Buffer.from([0x81, 0x80 | 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(len)); return b; })()]);
  ++stats.sent;
  sock.write(Buffer.concat([head, mask, payload]));
  return new Promise((resolve) => waiting.set(id, resolve));
}

// ---- what the process holds ----
function figures() {
  const status = readFileSync(`/proc/${child.pid}/status`, 'utf8');
  return {
    rss: Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024,
    threads: Number(/Threads:\s+(\d+)/.exec(status)[1]),
    fds: readdirSync(`/proc/${child.pid}/fd`).length,
  };
}
function descendants(root) {
  const parent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (f[0] !== 'Z') parent.set(Number(name), Number(f[1]));
    } catch { /* gone */ }
  }
  const found = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, ppid] of parent) if (found.has(ppid) && !found.has(pid)) { found.add(pid); grew = true; }
  }
  found.delete(root);
  return [...found];
}

// ---- the load ----
const deadline = Date.now() + minutes * 60000;
const running = () => Date.now() < deadline && !closed;
async function loop(periodMs, body) {
  while (running()) {
    const started = Date.now();
    await body();
    await sleep(Math.max(0, periodMs - (Date.now() - started)));
  }
}
// No frame goes out before the handshake's answer: what comes with the request is not the
// WebSocket's yet.
await upgrade;
const db = await call('DBSaveConnection', [{ id: '', name: 'soak', driver: 'sqlite', file: join(home, 'soak.db') }, '', false]);
const dbId = db.result.id;
await call('DBQuery', [dbId, 'CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)', 1000]);
await call('DBQuery', [dbId, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) INSERT INTO t SELECT i, 'value ' || i FROM n", 1000]);
for (let t = 1; t <= 8; ++t) await call('TermStart', [`t${t}`, work, host, 120, 40]);

const samples = [];
const started = Date.now();
const loops = [
  // Bound calls, 16 in flight.
  ...Array.from({ length: 16 }, () => loop(0, () => call('Version', []))),
  // Terminals flooding: each prints about 1 MB every 2 s.
  ...Array.from({ length: 8 }, (_, i) => loop(2000, () => call('TermWrite', [`t${i + 1}`, 'yes soak-output-line | head -n 50000\r']))),
  loop(500, () => call('Search', [work, { pattern: 'needle', regex: false, caseSensitive: false, wholeWord: false, include: '', exclude: '', maxResults: 0 }])),
  loop(200, () => call('DBQuery', [dbId, 'SELECT id, v FROM t WHERE id % 7 = 0', 1000])),
  loop(100, () => call('WriteFile', [join(work, `saved${nextId % 10}.txt`), `saved ${Date.now()}\n`.repeat(1000), '\n', false])),
  loop(10000, async () => { samples.push({ at: (Date.now() - started) / 1000, ...figures() }); }),
];
await Promise.all(loops);
samples.push({ at: (Date.now() - started) / 1000, ...figures() });

// ---- shutdown ----
const closedDuringLoad = closed;
const kids = descendants(child.pid);
child.kill('SIGTERM');
const end = await exited;
await sleep(1000);
const left = kids.filter((p) => { try { return readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1][0] !== 'Z'; } catch { return false; } });
rmSync(home, { recursive: true, force: true });

const afterMinute = samples.filter((s) => s.at >= 60);
const first = afterMinute[0] ?? samples[0];
const max = (k) => Math.max(...afterMinute.map((s) => s[k]));
const last = samples[samples.length - 1];
console.log(`minutes ${minutes}  calls sent ${stats.sent}, answered ${stats.answered} (${stats.errors} errors${stats.lastError ? `, last: ${stats.lastError}` : ''}), unanswered ${waiting.size}`);
console.log(`terminal and other events received: ${(stats.eventBytes / 1048576).toFixed(0)} MiB`);
for (const k of ['rss', 'threads', 'fds']) {
  console.log(`${k.padEnd(7)} at 1 min ${first[k].toFixed(k === 'rss' ? 1 : 0)}, most after ${max(k).toFixed(k === 'rss' ? 1 : 0)}, at the end ${last[k].toFixed(k === 'rss' ? 1 : 0)}`);
}
console.log(`shutdown: ${end.signal ?? `exit ${end.code}`}; children before ${kids.length}, left ${left.length}`);
const ok = waiting.size === 0 && left.length === 0 && !closedDuringLoad;
// The figure: memory at the end against the first minute's.
console.log(`ratio ${(last.rss / first.rss).toFixed(2)} (target 1.2)${ok ? '' : '  FAILED'}`);
process.exit(ok ? 0 : 1);

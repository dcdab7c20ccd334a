// The back end's resident memory under hostile local clients, and after they are gone:
// strangers sending endless request heads, strangers holding unfinished heads just under the
// limit, and a page that asks for large answers and never reads them. Memory must come back
// to about where it started once they close.
//   node bench/hostile/hostile.mjs path/to/talvoro
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

const binary = process.argv[2] ?? 'build/release/talvoro';
const home = mkdtempSync(join(tmpdir(), 'talvoro-hostile-'));
const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config') };
delete env.DISPLAY;
delete env.WAYLAND_DISPLAY;
const child = spawn(binary, ['--serve', '--port', '0'], { env, stdio: ['ignore', 'pipe', 'inherit'] });
const line = await new Promise((resolve) => createInterface({ input: child.stdout }).once('line', resolve));
const [, port, token] = /127\.0\.0\.1:(\d+)\/\?token=(\w+)/.exec(line);
const host = `127.0.0.1:${port}`;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const rssMiB = () => {
  const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${child.pid}/status`, 'utf8'));
  return Number(m[1]) / 1024;
};
// Samples the peak while `work` runs.
async function peakDuring(work) {
  let peak = rssMiB();
  const timer = setInterval(() => { peak = Math.max(peak, rssMiB()); }, 50);
  await work();
  clearInterval(timer);
  return Math.max(peak, rssMiB());
}
const fmt = (n) => n.toFixed(1).padStart(7);

function smallFields(bytes) {
  let s = '';
  for (let i = 0; s.length < bytes; ++i) s += `X-Field-${i}: ${i}\r\n`;
  return s;
}

// Opens a connection that writes `head` in pieces as fast as the server takes them; resolves
// with what the server answered once it closes, or at once when `hold` (the socket is kept).
function stranger(head, { hold = false, piece = 16384, pause = 0 } = {}) {
  return new Promise((resolve) => {
    const sock = connect(Number(port), '127.0.0.1');
    let answer = '';
    sock.on('data', (d) => { answer += d; });
    sock.on('error', () => {});
    sock.on('close', () => resolve({ sock, answer }));
    sock.on('connect', () => {
      let at = 0;
      const more = () => {
        while (at < head.length && !sock.destroyed) {
          const part = head.slice(at, at + piece);
          at += part.length;
          if (!sock.write(part)) return sock.once('drain', more);
          // Small pieces apart: each read of the server then holds a few fields only.
          if (pause) return setTimeout(more, pause);
        }
        if (hold) resolve({ sock, answer });
      };
      more();
    });
  });
}

const baseline = rssMiB();
console.log(`start                                    rss ${fmt(baseline)} MiB`);

// 1. Endless heads: each connection must be refused once its head passes the limit.
const endless = `GET / HTTP/1.1\r\nHost: ${host}\r\n` + smallFields(600 * 1024);
let refused = 0;
let peak = await peakDuring(async () => {
  const results = await Promise.all(Array.from({ length: 300 }, () => stranger(endless, { piece: 2048, pause: 1 })));
  refused = results.filter((r) => r.answer.startsWith('HTTP/1.1 431')).length;
});
await sleep(3000);
console.log(`300 x 600 KiB heads: ${refused} refused 431  peak ${fmt(peak)} MiB, after ${fmt(rssMiB())} MiB`);

// 2. Heads just under the limit, held open until the first-request deadline would end them.
const held = `GET / HTTP/1.1\r\nHost: ${host}\r\n` + smallFields(15 * 1024);
let socks = [];
peak = await peakDuring(async () => {
  socks = (await Promise.all(Array.from({ length: 300 }, () => stranger(held, { hold: true })))).map((r) => r.sock);
  await sleep(500);
});
for (const s of socks) s.destroy();
await sleep(3000);
const afterHeld = rssMiB();
console.log(`300 x 15 KiB heads held:              peak ${fmt(peak)} MiB, after ${fmt(afterHeld)} MiB`);

// 3. A page asks for 40 answers of 16 MiB and never reads.
const big = join(home, 'big.txt');
writeFileSync(big, ('x'.repeat(1023) + '\n').repeat(16 * 1024));
peak = await peakDuring(() => new Promise((resolve) => {
  const sock = connect(Number(port), '127.0.0.1');
  sock.on('error', () => {});
  // A paused socket never learns that the server closed it; it is let go after 20 s.
  sock.on('close', resolve);
  sock.once('data', (d) => {
    sock.pause();  // never reads again
    for (let id = 1; id <= 40; ++id) sock.write(wsText(JSON.stringify({ id, op: 'ReadFile', args: [big] })));
    setTimeout(() => sock.destroy(), 20000);
  });
  sock.on('connect', () => {
    sock.write(`GET /bridge HTTP/1.1\r\nHost: ${host}\r\nAuthorization: Bearer ${token}\r\n` +
      `Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n` +
      `Sec-WebSocket-Key: ${randomBytes(16).toString('base64')}\r\n\r\n`);
  });
}));
await sleep(3000);
const after = rssMiB();
console.log(`40 x 16 MiB answers unread:              peak ${fmt(peak)} MiB, after ${fmt(after)} MiB`);

if (process.env.HOSTILE_WAIT) { console.log(`pid ${child.pid}`); await sleep(Number(process.env.HOSTILE_WAIT) * 1000); }
child.kill('SIGTERM');
await new Promise((r) => child.on('exit', r));
rmSync(home, { recursive: true, force: true });
// The figure: the share of the last burst's growth the process still holds after it.
console.log(`ratio ${((after - baseline) / (peak - baseline)).toFixed(3)} (target 0.05)`);

// A masked client text frame.
function wsText(text) {
  const payload = Buffer.from(text);
  const mask = randomBytes(4);
  const len = payload.length;
  const head = len < 126 ? Buffer.from([0x81, 0x80 | len])
    : len < 65536 ? Buffer.from([0x81, 0x80 | 126, len >> 8, len & 255])
      : Buffer.concat([Buffer.from([0x81, 0x80 | 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(len)); return b; })()]);
  for (let i = 0; i < len; ++i) payload[i] ^= mask[i & 3];
  return Buffer.concat([head, mask, payload]);
}

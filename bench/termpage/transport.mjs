// The browser's own cost of receiving terminal-sized output, without our back end or page:
// 100 MB from a loopback node server read in a worker of headless Chromium as WebSocket text
// frames (our bridge's JSON events of 64 KiB), as binary frames of 64 KiB, and as one streamed
// HTTP response. It tells what any page fed over a socket pays before an emulator sees a byte.
//
//   node bench/termpage/transport.mjs [MEGABYTES]
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { loadavg } from 'node:os';

const { launchBrowser } = await import('../../e2e/harness.mjs');
const megabytes = Number(process.argv[2] ?? 100);
const CHUNK = 64 * 1024;
const count = Math.ceil((megabytes * 1024 * 1024) / CHUNK);
const line = '0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n';
const payload = Buffer.from(line.repeat(Math.ceil(CHUNK / line.length)).slice(0, CHUNK));
const event = Buffer.from(JSON.stringify({ event: 'term:data', args: [{ id: 't1', data: payload.toString() }] }));

// One unmasked server frame (RFC 6455): FIN, the opcode, the length in its shortest form.
function frame(body, opcode) {
  const n = body.length;
  let head;
  if (n < 126) head = Buffer.from([0x80 | opcode, n]);
  else if (n < 65536) head = Buffer.from([0x80 | opcode, 126, n >> 8, n & 255]);
  else {
    head = Buffer.alloc(10);
    head[0] = 0x80 | opcode;
    head[1] = 127;
    head.writeBigUInt64BE(BigInt(n), 2);
  }
  return Buffer.concat([head, body]);
}

const page = `<!doctype html><script>
const reader = \`onmessage = async (e) => {
  const [mode, origin] = e.data;
  const began = performance.now();
  let bytes = 0;
  if (mode === 'http') {
    const body = (await fetch(origin + '/stream')).body.getReader();
    for (;;) { const { done, value } = await body.read(); if (done) break; bytes += value.length; }
    postMessage({ ms: performance.now() - began, bytes });
    return;
  }
  const ws = new WebSocket(origin.replace('http', 'ws') + '/' + mode);
  ws.binaryType = 'arraybuffer';
  ws.onmessage = (m) => { bytes += typeof m.data === 'string' ? JSON.parse(m.data).args[0].data.length : m.data.byteLength; };
  ws.onclose = () => postMessage({ ms: performance.now() - began, bytes });
};\`;
window.receive = (mode) => new Promise((resolve) => {
  const w = new Worker(URL.createObjectURL(new Blob([reader])));
  w.onmessage = (e) => { resolve(e.data); w.terminate(); };
  w.postMessage([mode, location.origin]);
});
</script>`;

// Each answer is written as fast as the socket drains.
function pour(out, piece, end) {
  let sent = 0;
  const more = () => {
    while (sent < count) {
      sent++;
      if (!out.write(piece)) return void out.once('drain', more);
    }
    end();
  };
  more();
}

const server = createServer((req, res) => {
  if (req.url !== '/stream') return void res.end(page);
  res.writeHead(200, { 'content-type': 'application/octet-stream' });
  pour(res, payload, () => res.end());
});
server.on('upgrade', (req, socket) => {
  const accept = createHash('sha1').update(`${req.headers['sec-websocket-key']}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest('base64');
  socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
  socket.on('error', () => {});
  pour(socket, req.url === '/text' ? frame(event, 1) : frame(payload, 2), () => socket.end(Buffer.from([0x88, 0])));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

console.log(`load average before: ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
const browser = await launchBrowser();
const tab = await browser.context.newPage();
await tab.goto(`http://127.0.0.1:${server.address().port}/`);
const best = {};
for (let round = 0; round < 3; round++) {
  for (const mode of ['text', 'binary', 'http']) {
    const { ms, bytes } = await tab.evaluate((m) => window.receive(m), mode);
    if (bytes < count * CHUNK) throw new Error(`${mode}: only ${bytes} bytes arrived`);
    best[mode] = Math.min(best[mode] ?? Infinity, ms);
  }
}
await browser.close();
server.close();
const label = { text: 'WebSocket text frames (JSON events)', binary: 'WebSocket binary frames', http: 'streamed HTTP response' };
for (const mode of Object.keys(best)) console.log(`${label[mode].padEnd(36)} ${(best[mode] / 1000).toFixed(2)} s for ${megabytes} MB (best of 3)`);
console.log(`load average after: ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
console.log(`ratio ${(best.text / best.http).toFixed(2)} (target none: WebSocket text against a streamed response, for the record)`);

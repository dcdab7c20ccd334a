// The smallest WebSocket server the floor pages need: it answers "open" with the text of one
// file and every other message with "ok" once the whole message has arrived, so the page can
// time a send of several megabytes end to end.
import { createHash } from 'node:crypto';
import { readFile } from 'node:fs/promises';

function frame(text) {
  const body = Buffer.from(text);
  let head;
  if (body.length < 126) head = Buffer.from([0x81, body.length]);
  else if (body.length < 65536) { head = Buffer.alloc(4); head[0] = 0x81; head[1] = 126; head.writeUInt16BE(body.length, 2); }
  else { head = Buffer.alloc(10); head[0] = 0x81; head[1] = 127; head.writeBigUInt64BE(BigInt(body.length), 2); }
  return Buffer.concat([head, body]);
}

/** Answers WebSocket upgrades on `server` at /sink; "open" sends back the text of `file`. */
export function attachSink(server, file) {
  server.on('upgrade', (req, socket) => {
    const accept = createHash('sha1').update(`${req.headers['sec-websocket-key']}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest('base64');
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    // Chunks are joined once a whole frame is there, so a message of megabytes costs one copy.
    let chunks = [];
    let total = 0;
    let message = [];
    const peek = (n) => Buffer.concat(chunks, Math.min(total, n));
    socket.on('data', async (chunk) => {
      chunks.push(chunk);
      total += chunk.length;
      for (;;) {
        if (total < 2) return;
        const head = peek(14);
        const fin = head[0] & 0x80, opcode = head[0] & 0x0f;
        let len = head[1] & 0x7f, at = 2;
        if (len === 126) { if (total < 4) return; len = head.readUInt16BE(2); at = 4; }
        else if (len === 127) { if (total < 10) return; len = Number(head.readBigUInt64BE(2)); at = 10; }
        const size = at + 4 + len;
        if (total < size) return;
        const all = Buffer.concat(chunks, total);
        chunks = [all.subarray(size)];
        total -= size;
        const mask = all.subarray(at, at + 4);
        const body = Buffer.from(all.subarray(at + 4, size));
        for (let i = 0; i < body.length; i++) body[i] ^= mask[i & 3];
        if (opcode === 8) { socket.end(); return; }
        message.push(body);
        if (!fin) continue;
        const text = Buffer.concat(message).toString();
        message = [];
        socket.write(frame(text === 'open' ? await readFile(file, 'utf8') : 'ok'));
      }
    });
    socket.on('error', () => {});
  });
}

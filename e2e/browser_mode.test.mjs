// The real program in browser mode, driven by Debian's headless Chromium.
import assert from 'node:assert/strict';
import { rm, writeFile } from 'node:fs/promises';
import { request } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { crc32, deflateSync } from 'node:zlib';

import { endSuite, launchBrowser, openPage, startServe, tempDir, withTimeout } from './harness.mjs';

// A small RGBA image in PNG form, all pixels one colour.
function png(width, height, [r, g, b, a]) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array(width).fill([r, g, b, a]).flat())]);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(Array(height).fill(row)))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// A raw request to the server; resolves with the status (and whether it upgraded).
function raw(port, { path = '/', host = `127.0.0.1:${port}`, headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path, headers: { Host: host, ...headers } });
    req.on('response', (res) => { res.resume(); resolve({ status: res.statusCode, headers: res.headers }); });
    req.on('upgrade', (res, socket) => { socket.destroy(); resolve({ status: res.statusCode, upgraded: true }); });
    req.on('error', reject);
    req.end();
  });
}

const upgrade = (cookie, origin) => ({
  path: '/bridge',
  headers: {
    Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
    'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==', ...(cookie ? { Cookie: cookie } : {}),
    ...(origin ? { Origin: origin } : {}),
  },
});

// Sends raw frames over a second connection from inside the page and collects the answers
// (those that came before the connection closed, when it closes first).
async function exchange(page, frames) {
  return page.evaluate((frames) => new Promise((resolve, reject) => {
    const ws = new WebSocket(`ws://${location.host}/bridge`);
    const answers = [];
    ws.onerror = () => reject(new Error('socket failed'));
    ws.onclose = () => resolve(answers);
    ws.onopen = () => frames.forEach((f) => ws.send(f));
    ws.onmessage = (e) => {
      const msg = JSON.parse(e.data);
      if ('event' in msg) return;
      answers.push(msg);
      if (answers.length === frames.length) { ws.close(); resolve(answers); }
    };
  }), frames);
}

describe('browser mode', { timeout: 120000 }, () => {
  let app;
  let browser;
  let page;

  before(async () => {
    browser = await launchBrowser();
    app = await startServe();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app));

  test('the page loads from the embedded files and shows the version it asked for', async () => {
    assert.equal(new URL(page.url()).search, '', 'the token leaves the address after the exchange');
    assert.equal(await page.textContent('#welcome-version'), 'v1.5.1');
    assert.equal(await page.title(), 'talvoro');
    const cookies = await browser.context.cookies();
    const session = cookies.find((c) => c.name === 'talvoro_session');
    assert.ok(session?.httpOnly && session.sameSite === 'Strict');
  });

  test('requests without the token, with a foreign Host or Origin are refused', async () => {
    const cookie = `talvoro_session=${app.token}`;
    const cases = [
      [{ path: '/' }, 401],
      [{ path: `/?token=${'0'.repeat(64)}` }, 401],
      [{ path: '/assets/logo.svg', headers: { Cookie: 'talvoro_session=nope' } }, 401],
      [{ path: '/', host: 'evil.example', headers: { Cookie: cookie } }, 403],
      [{ path: `/?token=${app.token}`, host: `attacker.test:${app.port}` }, 403],
      [upgrade('', ''), 401],
      [upgrade(cookie, 'http://evil.example'), 403],
      [{ path: '/', headers: { Authorization: `Bearer ${app.token}` } }, 200],
      [{ path: `/?token=${app.token}` }, 303],
    ];
    for (const [req, status] of cases) {
      const res = await raw(app.port, req);
      assert.equal(res.status, status, JSON.stringify(req));
    }
    const ok = await raw(app.port, upgrade(cookie, `http://127.0.0.1:${app.port}`));
    assert.equal(ok.upgraded, true);
  });

  test('bad frames get an error naming the op, and the connection keeps working', async () => {
    const answers = await exchange(page, [
      '{not json',
      JSON.stringify({ id: 1, op: 'NoSuchOp', args: [] }),
      JSON.stringify({ id: 2, op: 'SetDirty', args: ['yes'] }),
      JSON.stringify({ id: 3, op: 'SetDirty', args: [] }),
      JSON.stringify({ id: 4, op: 'Version', args: [] }),
    ]);
    const byId = Object.fromEntries(answers.map((a) => [a.id, a]));
    assert.match(byId.null.error, /^invalid request: /);
    assert.equal(byId[1].error, 'unknown operation "NoSuchOp"');
    assert.equal(byId[2].error, 'SetDirty: argument 1: cannot decode JSON string as bool');
    assert.equal(byId[3].error, 'SetDirty: expected 1 argument(s), got 0');
    assert.deepEqual(byId[4], { id: 4, result: '1.5.1' });
  });

  test('names, text and output that are not UTF-8 arrive as U+FFFD and the connection stays', async () => {
    const dir = await tempDir('latin1');
    await writeFile(Buffer.from(join(dir, 'caf\xe9.txt'), 'latin1'), Buffer.from('x \xff needle\n', 'latin1'));
    const query = { pattern: 'needle', regex: false, caseSensitive: false, wholeWord: false, include: '', exclude: '', maxResults: 0 };
    const got = await page.evaluate(({ dir, query }) => new Promise((resolve) => {
      const ws = new WebSocket(`ws://${location.host}/bridge`);
      const answers = {};
      const output = [];
      const done = (closedEarly) => resolve({ answers, output, closedEarly });
      const timer = setTimeout(() => done(false), 20000);
      ws.onclose = () => { clearTimeout(timer); done(!answers[4]); };
      ws.onopen = () => {
        ws.send(JSON.stringify({ id: 1, op: 'ListDir', args: [dir] }));
        ws.send(JSON.stringify({ id: 2, op: 'Search', args: [dir, query] }));
        ws.send(JSON.stringify({ id: 3, op: 'RunCommand', args: [dir, "printf 'caf\\351\\n'", { kind: 'windows', distro: '' }] }));
      };
      ws.onmessage = (e) => {
        const msg = JSON.parse(e.data);
        if (msg.event === 'run:event') {
          output.push(msg.args[0]);
          if (msg.args[0].stream === 'exit') ws.send(JSON.stringify({ id: 4, op: 'Version', args: [] }));
          return;
        }
        if ('event' in msg) return;
        answers[msg.id] = msg;
        // Calls run side by side: the run can end before the listing answers.
        if ([1, 2, 3, 4].every((id) => answers[id])) ws.close();
      };
    }), { dir, query });
    assert.equal(got.closedEarly, false, 'the connection was dropped');
    assert.deepEqual(got.answers[1].result.map((e) => e.name), ['caf\ufffd.txt']);
    const [file] = got.answers[2].result.files;
    assert.equal(file.rel, 'caf\ufffd.txt');
    const [m] = file.matches;
    assert.equal(m.preview, 'x \ufffd needle');
    assert.equal(m.col, 4);
    assert.equal(m.preview.slice(m.prevCol, m.prevCol + m.len), 'needle');
    assert.ok(got.output.some((e) => e.stream === 'stdout' && e.data === 'caf\ufffd\n'), JSON.stringify(got.output));
    assert.equal(got.answers[4].result, '1.5.1');
    await rm(dir, { recursive: true, force: true });
  });

  test('/localfile serves an image to <img>, with ranges and revalidation', async () => {
    const dir = await tempDir('image');
    const path = join(dir, 'Logo.PNG');
    const bytes = png(3, 2, [200, 30, 40, 255]);
    await writeFile(path, bytes);
    const got = await page.evaluate(async (path) => {
      const url = `/localfile?path=${encodeURIComponent(path)}&v=1`;
      const img = new Image();
      img.src = url;
      await img.decode();
      const canvas = document.createElement('canvas');
      canvas.width = img.naturalWidth;
      canvas.height = img.naturalHeight;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(img, 0, 0);
      const full = await fetch(url, { cache: 'no-store' });
      const lastModified = full.headers.get('Last-Modified');
      const part = await fetch(url, { cache: 'no-store', headers: { Range: 'bytes=1-3' } });
      const beyond = await fetch(url, { cache: 'no-store', headers: { Range: 'bytes=100000-' } });
      const same = await fetch(url, { cache: 'no-store', headers: { 'If-Modified-Since': lastModified } });
      return {
        size: [img.naturalWidth, img.naturalHeight],
        pixel: Array.from(ctx.getImageData(1, 1, 1, 1).data),
        full: [full.status, full.headers.get('Content-Type'), full.headers.get('Accept-Ranges'), (await full.arrayBuffer()).byteLength],
        part: [part.status, part.headers.get('Content-Range'), new TextDecoder().decode(await part.arrayBuffer())],
        beyond: beyond.status,
        same: same.status,
        lastModified,
      };
    }, path);
    assert.deepEqual(got.size, [3, 2]);
    assert.deepEqual(got.pixel, [200, 30, 40, 255]);
    assert.deepEqual(got.full, [200, 'image/png', 'bytes', bytes.length]);
    assert.deepEqual(got.part, [206, `bytes 1-3/${bytes.length}`, 'PNG']);
    assert.equal(got.beyond, 416);
    assert.equal(got.same, 304);
    assert.match(got.lastModified, /^\w{3}, \d{2} \w{3} \d{4} \d{2}:\d{2}:\d{2} GMT$/);
    await rm(dir, { recursive: true, force: true });
  });

  test('the token is printed once, in the address line, and nowhere else', () => {
    assert.equal(app.stdout.length, 1);
    assert.ok(!app.stderr.includes(app.token));
  });

  // Last: it ends the program. A close while the page reports unsaved work is refused and the
  // page is told; the page answers by quitting.
  test('a refused close reaches the page as an event and the page quits', async () => {
    // Calls run side by side, so the dirty flag must be answered before the close is sent.
    const dirty = await exchange(page, [JSON.stringify({ id: 1, op: 'SetDirty', args: [true] })]);
    assert.deepEqual(dirty, [{ id: 1, result: null }]);
    // The close answer may be lost to the quit it starts.
    await exchange(page, [JSON.stringify({ id: 2, op: 'window.close', args: [] })]);
    const { code, signal } = await withTimeout(app.exited, 15000, 'the program to quit');
    assert.equal(signal, null);
    assert.equal(code, 0);
  });
});

// The real program in browser mode, driven by Debian's headless Chromium.
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, withTimeout } from './harness.mjs';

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
      [{ path: '/assets/main.js', headers: { Cookie: 'talvoro_session=nope' } }, 401],
      [{ path: '/', host: 'evil.example', headers: { Cookie: cookie } }, 403],
      [{ path: `/?token=${app.token}`, host: `attacker.test:${app.port}` }, 403],
      [upgrade('', ''), 401],
      [upgrade(cookie, 'http://evil.example'), 403],
      [{ path: '/assets/main.js', headers: { Authorization: `Bearer ${app.token}` } }, 200],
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

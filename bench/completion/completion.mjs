// Completion: the round trip of "textDocument/completion" at the end of a 5,000-line TypeScript
// file, asked by talvoro's page (editor, client, bridge, back end, server and back) against the
// same typescript-language-server driven directly over its pipes by this script. The page's
// times are the client's own performance measures of each request. The direct side sends the
// server what the page sent it (the initialize parameters with the page's capabilities, the
// completion parameters), read off the page's socket, so that both ask the same question. The
// two sides take turns in rounds, so that a change in the machine's load falls on both. The
// ratio is of the medians. A line before it times typing the "." in the page, from the key to the
// first suggestion shown, which carries the change as well as the request.
//
//   node bench/completion/completion.mjs BINARY [REQUESTS]
import { spawn } from 'node:child_process';
import { rm, writeFile } from 'node:fs/promises';
import { cpus, loadavg } from 'node:os';
import { join, resolve } from 'node:path';

const [binary, requestsArg] = process.argv.slice(2);
// The harness starts the binary it is told of when it is loaded.
process.env.TALVORO_BIN = resolve(binary);
const { bareBridge, launchBrowser, openPage, startServe, tempDir } = await import('../../e2e/harness.mjs');
const { percentile } = await import('../lib/pages.mjs');
const requests = Number(requestsArg ?? 60);
const ROUND = 10;
const PAUSE_MS = 50;
const target = 1.2;
const server = new URL('../../tools/lsp/node_modules/.bin/typescript-language-server', import.meta.url).pathname;

function bigFile(lines) {
  const out = [];
  for (let i = 0; out.length < lines - 2; i++) out.push(`export function step${i}(value: number): number { return value + ${i}; }`);
  out.push('const record = { alpha: 1, beta: "two", gamma: [3] };', 'record.');
  return `${out.join('\n')}\n`;
}

const pause = () => new Promise((r) => setTimeout(r, PAUSE_MS));

// The page, asking with Ctrl+Space after "record." on the last line. `sent` collects the
// language-server messages it sends, by method.
async function startPage(project, file) {
  const settings = { editor: {}, lspEnabled: true, languages: { typescript: { lsp: { windows: `${server} --stdio` } } } };
  const state = { folders: [project], activeFolder: project, folder: project, openFiles: [file], active: file, recent: [] };
  const app = await startServe([], { 'state.json': JSON.stringify(state), 'settings.json': JSON.stringify(settings) });
  const browser = await launchBrowser();
  const sent = new Map();
  // The tab is watched from its creation, before its socket opens.
  browser.context.on('page', (tab) => tab.on('websocket', (ws) => ws.on('framesent', ({ payload }) => {
    const frame = JSON.parse(payload);
    if (frame.op !== 'LspSend') return;
    const message = JSON.parse(frame.args[1]);
    if (message.method && !sent.has(message.method)) sent.set(message.method, message.params);
  })));
  const page = await openPage(browser, app);
  await page.waitForFunction(() => document.querySelector('#sb-lsp')?.dataset.state === 'ready', null, { timeout: 120000 });
  await page.click('#editor .view-lines');
  await page.keyboard.press('Control+End');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('End');
  // The list closed and a moment's rest, before the next ask.
  const dismiss = async () => {
    await page.keyboard.press('Escape');
    await page.waitForSelector('.suggest-widget.visible', { state: 'detached', timeout: 10000 }).catch(() => undefined);
    await page.waitForTimeout(PAUSE_MS);
  };
  // A measured answer is awaited inside the page, by the client's own measure: the driver's way
  // of waiting for an element looks for it on every frame, and that work on the page's thread,
  // which no user brings along, fell inside the measured time.
  const ask = async (measured = true) => {
    if (measured) {
      await page.evaluate(() => {
        window.completionAnswered = new Promise((resolve) => {
          const watch = new PerformanceObserver((list) => {
            const [entry] = list.getEntriesByName('lsp textDocument/completion');
            if (!entry) return;
            watch.disconnect();
            resolve(entry.duration);
          });
          watch.observe({ type: 'measure' });
        });
      });
    }
    await page.keyboard.press('Control+Space');
    if (measured) {
      const answered = await page.evaluate(() => Promise.race([
        window.completionAnswered,
        new Promise((resolve) => setTimeout(() => resolve(false), 60000)),
      ]));
      if (answered === false) throw new Error('the page got no completion answer within 60 s');
      asked.push(answered);
    }
    await page.waitForSelector('.suggest-widget.visible .monaco-list-row', { timeout: 60000 });
    await dismiss();
  };
  // Typing the "." again: from the key's event to the first suggestion in the page, which
  // holds the change's message and the completion request the "." triggers.
  const typeDot = async () => {
    await page.keyboard.press('Backspace');
    await page.waitForTimeout(PAUSE_MS);
    await page.evaluate(() => {
      window.dotShown = new Promise((resolve) => {
        let typed = 0;
        const key = (e) => {
          if (e.key === '.') typed = e.timeStamp;
        };
        window.addEventListener('keydown', key, true);
        const watch = new MutationObserver(() => {
          if (!typed || !document.querySelector('.suggest-widget.visible .monaco-list-row')) return;
          watch.disconnect();
          window.removeEventListener('keydown', key, true);
          resolve(performance.now() - typed);
        });
        watch.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
        setTimeout(() => resolve(-1), 60000);
      });
    });
    await page.keyboard.press('.');
    const shown = await page.evaluate(() => window.dotShown);
    if (shown < 0) throw new Error('no suggestion within 60 s of typing "."');
    await dismiss();
    return shown;
  };
  const asked = [];
  const typed = [];
  await ask(false);  // the server's first answer builds its program (or is empty while it loads)
  return {
    app,
    sent,
    typed,
    async round(n) {
      for (let i = 0; i < n; i++) await ask();
      for (let i = 0; i < n; i++) typed.push(await typeDot());
    },
    asked,
    async stop() {
      await browser.close();
      await app.stop();
    },
  };
}

// A client of the server that says what the page said to its own. `transmit` carries one
// message's text to the server; what comes back is handed to the returned `receive`.
async function replay(transmit, text, sent) {
  const waiting = new Map();
  let next = 1;
  const send = (m) => transmit(JSON.stringify({ jsonrpc: '2.0', ...m }));
  const receive = (msg) => {
    if (msg.id !== undefined && !msg.method) waiting.get(msg.id)?.(msg);
    // The page has no settings for this server: every section it asks for is null.
    else if (msg.method === 'workspace/configuration') send({ id: msg.id, result: (msg.params?.items ?? []).map(() => null) });
    else if (msg.id !== undefined) send({ id: msg.id, result: null });
  };
  const request = (method, params) => new Promise((resolve) => {
    const id = next++;
    waiting.set(id, resolve);
    send({ id, method, params });
  });
  const times = [];
  return {
    receive,
    async start() {
      await request('initialize', sent.get('initialize'));
      send({ method: 'initialized', params: {} });
      send({ method: 'textDocument/didOpen', params: { textDocument: { ...sent.get('textDocument/didOpen').textDocument, text } } });
      await request('textDocument/completion', sent.get('textDocument/completion'));  // the first answer builds the program
    },
    times,
    async round(n) {
      for (let i = 0; i < n; i++) {
        const start = performance.now();
        await request('textDocument/completion', sent.get('textDocument/completion'));
        times.push(performance.now() - start);
        await pause();
      }
    },
  };
}

// The same server over its pipes.
async function startDirect(project, text, sent) {
  const child = spawn(server, ['--stdio'], { cwd: project, stdio: ['pipe', 'pipe', 'ignore'] });
  const client = await replay((body) => {
    child.stdin.write(`Content-Length: ${Buffer.byteLength(body)}\r\n\r\n`);
    child.stdin.write(body);
  }, text, sent);
  let buffer = Buffer.alloc(0);
  child.stdout.on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    for (;;) {
      const end = buffer.indexOf('\r\n\r\n');
      if (end < 0) return;
      const length = Number(/Content-Length: *(\d+)/i.exec(buffer.subarray(0, end).toString())[1]);
      if (buffer.length < end + 4 + length) return;
      client.receive(JSON.parse(buffer.subarray(end + 4, end + 4 + length).toString()));
      buffer = buffer.subarray(end + 4 + length);
    }
  });
  await client.start();
  return { ...client, stop: () => child.kill() };
}

// The same server through our back end without the page: a bare WebSocket client that uses the
// page's calls and events, each message sent at once, as the page's client does. Not part of
// the ratio; it tells the back end's share from the browser's.
async function startBridge(app, project, text, sent) {
  let key = '';
  let client;
  const bridge = await bareBridge(app.port, app.token, (event, args) => {
    if (event === 'lsp:msg' && args[0] === key) client.receive(JSON.parse(args[1]));
  });
  client = await replay((body) => {
    bridge.call('LspSend', [key, body]).then((answer) => {
      if (answer.error) console.error(`LspSend: ${answer.error}`);
    });
  }, text, sent);
  const info = await bridge.call('LspStart', ['typescript', project, { kind: 'windows', distro: '' }, 'bench-bare-client']);
  if (!info.result?.key) throw new Error(`LspStart: ${JSON.stringify(info)}`);
  key = info.result.key;
  await client.start();
  return { ...client, stop: () => bridge.close() };
}

const work = await tempDir('completion');
let ours;
let direct;
let bare;
try {
  const text = bigFile(5000);
  const file = join(work, 'big.ts');
  await writeFile(file, text);
  await writeFile(join(work, 'tsconfig.json'), '{"compilerOptions": {"strict": true}}\n');
  console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(' ')} on ${cpus().length} cores`);
  ours = await startPage(work, file);
  for (const method of ['initialize', 'textDocument/didOpen', 'textDocument/completion']) {
    if (!ours.sent.has(method)) throw new Error(`the page sent no ${method}`);
  }
  direct = await startDirect(work, text, ours.sent);
  bare = await startBridge(ours.app, work, text, ours.sent);
  for (let done = 0; done < requests; done += ROUND) {
    const n = Math.min(ROUND, requests - done);
    await ours.round(n);
    await direct.round(n);
    await bare.round(n);
  }
  const a = ours.asked;
  const b = direct.times;
  const fmt = (xs) => `p50 ${percentile(xs, 50).toFixed(1)} ms, p95 ${percentile(xs, 95).toFixed(1)} ms (${xs.length} requests)`;
  console.log(`talvoro page and bridge: completion ${fmt(a)}`);
  console.log(`back end alone (bare WebSocket client, same messages): completion ${fmt(bare.times)}`);
  console.log(`server over its pipes: completion ${fmt(b)}`);
  console.log(`talvoro page: typing "." to the first suggestion shown ${fmt(ours.typed).replace('requests', 'keys')}`);
  console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
  console.log(`ratio ${(percentile(a, 50) / percentile(b, 50)).toFixed(2)} (target ${target})`);
} finally {
  bare?.stop();
  direct?.stop();
  await ours?.stop();
  await rm(work, { recursive: true, force: true });
}

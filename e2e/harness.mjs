// Starts the real talvoro binary and Debian's Chromium for the end-to-end tests.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

// playwright-core is one of the page's pinned development packages.
const require = createRequire(new URL('../frontend/package.json', import.meta.url));
const { chromium } = require('playwright-core');

export const binary = process.env.TALVORO_BIN ?? new URL('../build/test/talvoro', import.meta.url).pathname;

export async function tempDir(prefix) {
  return mkdtemp(join(tmpdir(), `talvoro-${prefix}-`));
}

// Language servers start only in the suites about them, which say so in their settings: the
// default servers are missing on a test machine, and their install prompts would stand in front
// of every other suite's page.
function withoutServers(configFiles) {
  const text = configFiles['settings.json'] ?? '{}';
  let settings;
  try {
    settings = JSON.parse(text);
  } catch {
    return configFiles; // a suite about a broken settings.json gets it as written
  }
  if ('lspEnabled' in settings) return configFiles;
  const indent = /\n( +)"/.exec(text)?.[1].length;
  const withFlag = JSON.stringify({ ...settings, lspEnabled: false }, null, indent);
  return { ...configFiles, 'settings.json': text.endsWith('\n') ? `${withFlag}\n` : withFlag };
}

// Runs `talvoro --serve` with its own config folder (pre-filled with `configFiles`, name ->
// text); resolves once the address line is out.
// Starts `talvoro --serve` from any command line (the binary itself, or wine running
// talvoro.exe: `command` holds the program and what comes before the flags) and waits for its
// address line; every line it prints is kept in `stdout`.
export async function spawnServe(command, extraArgs = [], { env = process.env, timeoutMs = 20000 } = {}) {
  const [program, ...before] = command;
  const child = spawn(program, [...before, '--serve', '--port', '0', ...extraArgs], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const stdout = [];
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const lines = createInterface({ input: child.stdout });
  const first = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no address line after ${timeoutMs / 1000} s; stderr: ${stderr}`)), timeoutMs);
    lines.on('line', (line) => {
      stdout.push(line);
      if (stdout.length === 1) { clearTimeout(timer); resolve(line); }
    });
    exited.then(({ code }) => reject(new Error(`${program} exited with ${code}: ${stderr}`)));
  });
  // A Windows program ends its line with a carriage return.
  const m = /^talvoro: (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]{64}))\r?$/.exec(first);
  if (!m) {
    child.kill('SIGTERM');
    throw new Error(`unexpected first line: ${first}`);
  }
  return { child, exited, stdout, get stderr() { return stderr; }, url: m[1], port: Number(m[2]), token: m[3] };
}

export async function startServe(extraArgs = [], configFiles = {}) {
  const home = await tempDir('home');
  const configDir = join(home, '.config', 'talvoro');
  await mkdir(configDir, { recursive: true });
  for (const [name, text] of Object.entries(withoutServers(configFiles))) await writeFile(join(configDir, name), text);
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config') };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const served = await spawnServe([binary], extraArgs, { env });
  const { child, exited } = served;
  return {
    child, home, configDir, exited, stdout: served.stdout, get stderr() { return served.stderr; },
    url: served.url, port: served.port, token: served.token,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      const r = await exited;
      await rm(home, { recursive: true, force: true });
      return r;
    },
  };
}

export async function launchBrowser() {
  const profile = await tempDir('chromium');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// A new tab on the running program's page, once the page says it is ready. `initScript` runs
// before the page's own scripts.
export async function openPage(browser, app, initScript) {
  const page = await browser.context.newPage();
  if (initScript) await page.addInitScript(initScript);
  await page.goto(app.url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  return page;
}

// Ends what a suite started: the browser, the program and the suite's temporary folders.
export async function endSuite(browser, app, ...folders) {
  await browser?.close();
  await app?.stop();
  for (const folder of folders) if (folder) await rm(folder, { recursive: true, force: true });
}

export function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise.finally(() => clearTimeout(timer)),
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`timed out: ${what}`)), ms); }),
  ]);
}

// Bound calls over a bare WebSocket; events go to `onEvent` (name, args) when it is given.
export async function bareBridge(port, token, onEvent) {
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
      if (typeof msg.event === 'string') onEvent?.(msg.event, msg.args);
      else if ('id' in msg && waiting.has(msg.id)) waiting.get(msg.id)(msg);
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
      let head;
      if (payload.length < 126) head = Buffer.from([0x81, 0x80 | payload.length]);
      else if (payload.length < 65536) head = Buffer.from([0x81, 0x80 | 126, payload.length >> 8, payload.length & 255]);
      else {
        head = Buffer.from([0x81, 0x80 | 127, 0, 0, 0, 0, 0, 0, 0, 0]);
        head.writeBigUInt64BE(BigInt(payload.length), 2);
      }
      sock.write(Buffer.concat([head, mask, payload]));
      return new Promise((resolve) => waiting.set(id, resolve));
    },
    close() { sock.destroy(); },
  };
}

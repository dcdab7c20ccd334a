// Completion: the round trip of "textDocument/completion" at the end of a 5,000-line TypeScript
// file, asked by talvoro's page (editor, client, bridge, back end, server and back) against the
// same typescript-language-server driven directly over its pipes by this script. The page's
// times are the client's own performance measures of each request. The ratio is of the medians.
//
//   node bench/completion/completion.mjs BINARY [REQUESTS]
import { spawn } from 'node:child_process';
import { rm, writeFile } from 'node:fs/promises';
import { cpus, loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [binary, requestsArg] = process.argv.slice(2);
// The harness starts the binary it is told of when it is loaded.
process.env.TALVORO_BIN = resolve(binary);
const { launchBrowser, openPage, startServe, tempDir } = await import('../../e2e/harness.mjs');
const { percentile } = await import('../lib/pages.mjs');
const requests = Number(requestsArg ?? 60);
const target = 1.2;
const server = new URL('../../tools/lsp/node_modules/.bin/typescript-language-server', import.meta.url).pathname;

function bigFile(lines) {
  const out = [];
  for (let i = 0; out.length < lines - 2; i++) out.push(`export function step${i}(value: number): number { return value + ${i}; }`);
  out.push('const record = { alpha: 1, beta: "two", gamma: [3] };', 'record.');
  return `${out.join('\n')}\n`;
}

// The same position the page asks at: after "record." on the last line.
const LAST_LINE = 4999;
const COLUMN = 'record.'.length;

async function direct(project, file, text) {
  const child = spawn(server, ['--stdio'], { cwd: project, stdio: ['pipe', 'pipe', 'ignore'] });
  let buffer = Buffer.alloc(0);
  const waiting = new Map();
  child.stdout.on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    for (;;) {
      const end = buffer.indexOf('\r\n\r\n');
      if (end < 0) return;
      const length = Number(/Content-Length: *(\d+)/i.exec(buffer.subarray(0, end).toString())[1]);
      if (buffer.length < end + 4 + length) return;
      const msg = JSON.parse(buffer.subarray(end + 4, end + 4 + length).toString());
      buffer = buffer.subarray(end + 4 + length);
      if (msg.id !== undefined && !msg.method) waiting.get(msg.id)?.(msg);
      else if (msg.id !== undefined) send({ id: msg.id, result: null });
    }
  });
  const send = (m) => {
    const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...m }));
    child.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
    child.stdin.write(body);
  };
  let next = 1;
  const request = (method, params) => new Promise((resolve) => {
    const id = next++;
    waiting.set(id, resolve);
    send({ id, method, params });
  });
  const root = pathToFileURL(project).href;
  const uri = pathToFileURL(file).href;
  await request('initialize', {
    processId: null, rootUri: root, workspaceFolders: [{ uri: root, name: 'project' }],
    capabilities: { textDocument: { completion: { contextSupport: true, completionItem: { snippetSupport: true, insertReplaceSupport: true, labelDetailsSupport: true } } } },
  });
  send({ method: 'initialized', params: {} });
  send({ method: 'textDocument/didOpen', params: { textDocument: { uri, languageId: 'typescript', version: 1, text } } });
  const params = { textDocument: { uri }, position: { line: LAST_LINE, character: COLUMN }, context: { triggerKind: 1 } };
  await request('textDocument/completion', params);  // the server's first answer builds its program
  const times = [];
  for (let i = 0; i < requests; i++) {
    const start = performance.now();
    await request('textDocument/completion', params);
    times.push(performance.now() - start);
    await new Promise((r) => setTimeout(r, 50));
  }
  child.kill();
  return times;
}

async function ours(project, file) {
  const settings = { editor: {}, lspEnabled: true, languages: { typescript: { lsp: { windows: `${server} --stdio` } } } };
  const state = { folders: [project], activeFolder: project, folder: project, openFiles: [file], active: file, recent: [] };
  const app = await startServe([], { 'state.json': JSON.stringify(state), 'settings.json': JSON.stringify(settings) });
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser, app);
    await page.waitForFunction(() => document.querySelector('#sb-lsp')?.dataset.state === 'ready', null, { timeout: 120000 });
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+End');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('End');
    const ask = async () => {
      await page.keyboard.press('Control+Space');
      await page.waitForSelector('.suggest-widget.visible .monaco-list-row', { timeout: 60000 });
      await page.keyboard.press('Escape');
      await page.waitForSelector('.suggest-widget.visible', { state: 'detached', timeout: 10000 }).catch(() => undefined);
      await page.waitForTimeout(50);
    };
    await ask();
    await page.evaluate(() => performance.clearMeasures('lsp textDocument/completion'));
    for (let i = 0; i < requests; i++) await ask();
    return await page.evaluate(() => performance.getEntriesByName('lsp textDocument/completion').map((e) => e.duration));
  } finally {
    await browser.close();
    await app.stop();
  }
}

const work = await tempDir('completion');
try {
  const text = bigFile(5000);
  const file = join(work, 'big.ts');
  await writeFile(file, text);
  await writeFile(join(work, 'tsconfig.json'), '{"compilerOptions": {"strict": true}}\n');
  console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(' ')} on ${cpus().length} cores`);
  const a = await ours(work, file);
  const b = await direct(work, file, text);
  const fmt = (xs) => `p50 ${percentile(xs, 50).toFixed(1)} ms, p95 ${percentile(xs, 95).toFixed(1)} ms (${xs.length} requests)`;
  console.log(`talvoro page and bridge: completion ${fmt(a)}`);
  console.log(`server over its pipes: completion ${fmt(b)}`);
  console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
  console.log(`ratio ${(percentile(a, 50) / percentile(b, 50)).toFixed(2)} (target ${target})`);
} finally {
  await rm(work, { recursive: true, force: true });
}

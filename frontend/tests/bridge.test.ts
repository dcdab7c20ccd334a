import assert from 'node:assert/strict';
import { test } from 'node:test';
import { FakeSocket, workerOver } from './fake-socket';

// The page's socket is the browser's WebSocket in a worker of its own (socket.worker.ts); here
// a stand-in worker, created on first use, relays to the fake socket as that worker relays to
// the real one.
const sockets: FakeSocket[] = [];
const urls: string[] = [];
Object.assign(globalThis, {
  location: { protocol: 'http:', host: '127.0.0.1:4567' },
  document: { title: '' },
  Worker: function (url: string) {
    urls.push(url);
    const socket = new FakeSocket();
    sockets.push(socket);
    return workerOver(socket);
  },
});
const bridge: Record<string, any> = await import('../src/platform/bridge');

function socket(): FakeSocket {
  assert.equal(sockets.length, 1, 'the page opens exactly one socket');
  return sockets[0]!;
}

function lastFrame(): any {
  return socket().sent.at(-1);
}

async function settle(): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, 0));
}

// Which operations exist and how many arguments each takes is the back end's to say: the
// end-to-end test e2e/bridge_catalogue.test.mjs asks the real catalogue about every wrapper.
test('each wrapper sends its own operation name with its arguments in order', async () => {
  const wrappers = Object.keys(bridge).filter((name) => /^[A-Z]/.test(name));
  assert.ok(wrappers.length > 50, `wrappers: ${wrappers}`);
  for (const name of wrappers) {
    const args = Array.from({ length: bridge[name].length }, (_, i) => ({ [name]: i }));
    void bridge[name](...args);
    await settle();
    const frame = lastFrame();
    assert.equal(frame.op, name);
    assert.deepEqual(frame.args, args, name);
  }
  assert.deepEqual(urls, ['/assets/socket.worker.js']);
  const ids = socket().sent.map((f) => f.id);
  assert.deepEqual(ids, ids.map((_, i) => i + 1), 'ids count up from 1');
});

test('window functions travel as window.* operations', async () => {
  const cases: [string, unknown[], string][] = [
    ['windowSetTitle', ['a.go — p — talvoro'], 'window.setTitle'],
    ['windowMinimise', [], 'window.minimise'],
    ['windowToggleMaximise', [], 'window.toggleMaximise'],
    ['windowIsMaximised', [], 'window.isMaximised'],
    ['windowClose', [], 'window.close'],
    ['windowStartDrag', [], 'window.startDrag'],
    ['openExternal', ['https://example.com/'], 'window.openURL'],
    ['clipboardGetText', [], 'window.clipboardGetText'],
    ['clipboardSetText', ['copiado'], 'window.clipboardSetText'],
  ];
  for (const [fn, args, op] of cases) {
    void bridge[fn](...args);
    await settle();
    assert.deepEqual(lastFrame(), { id: lastFrame().id, op, args }, fn);
  }
  assert.equal((globalThis as any).document.title, 'a.go — p — talvoro');
});

test('typed results come back as the back end sent them; failures carry its text', async () => {
  socket().responder = (f) => {
    switch (f.op) {
      case 'ListDir':
        return { id: f.id, result: null };
      case 'GitStatus':
        return { id: f.id, result: { root: 'C:\\p', files: [] } };
      case 'window.isMaximised':
        return { id: f.id, result: 'yes' };
      case 'ReadFile':
        return { id: f.id, error: 'file too large (21 MiB)' };
      default:
        return undefined;
    }
  };
  try {
    assert.equal(await bridge.ListDir('C:\\p'), null);
    assert.deepEqual(await bridge.GitStatus('C:\\p'), { root: 'C:\\p', files: [] });
    assert.equal(await bridge.windowIsMaximised(), false, 'only a real true counts as maximised');
    await assert.rejects(bridge.ReadFile('C:\\big'), { message: 'file too large (21 MiB)' });
  } finally {
    socket().responder = null;
  }
});

test('events reach every subscriber with their arguments', () => {
  const got: unknown[] = [];
  bridge.onEvent('run:event', (e: unknown) => got.push(['first', e]));
  bridge.onEvent('run:event', (e: unknown) => got.push(['second', e]));
  const event = { stream: 'exit', data: '', exitCode: 2, millis: 31 };
  socket().deliver({ event: 'run:event', args: [event] });
  assert.deepEqual(got, [['first', event], ['second', event]]);
});

test('without a window clipboard the browser clipboard serves; without either the error stands', async () => {
  let stored = 'del navegador';
  const browserClipboard = {
    readText: async () => stored,
    writeText: async (text: string) => {
      stored = text;
    },
  };
  const setNavigator = (value: unknown) =>
    Object.defineProperty(globalThis, 'navigator', { value, configurable: true, writable: true });
  const original = Object.getOwnPropertyDescriptor(globalThis, 'navigator');
  let windowClipboard: 'works' | 'fails' = 'fails';
  socket().responder = (f) => {
    if (!f.op.startsWith('window.clipboard')) return undefined;
    if (windowClipboard === 'fails') return { id: f.id, error: 'clipboard not available in browser mode' };
    return { id: f.id, result: f.op === 'window.clipboardGetText' ? 'de la ventana' : null };
  };
  try {
    setNavigator({ clipboard: browserClipboard });
    assert.equal(await bridge.clipboardGetText(), 'del navegador');
    await bridge.clipboardSetText('nuevo');
    assert.equal(stored, 'nuevo');

    windowClipboard = 'works';
    assert.equal(await bridge.clipboardGetText(), 'de la ventana');
    await bridge.clipboardSetText('otro');
    assert.equal(stored, 'nuevo', 'the window clipboard took it');

    windowClipboard = 'fails';
    setNavigator({});
    await assert.rejects(bridge.clipboardGetText(), { message: 'clipboard not available in browser mode' });
    await assert.rejects(bridge.clipboardSetText('x'), { message: 'clipboard not available in browser mode' });
  } finally {
    socket().responder = null;
    if (original) Object.defineProperty(globalThis, 'navigator', original);
    else delete (globalThis as any).navigator;
  }
});

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { FakeSocket } from './fake-socket';

// The page's socket is the browser's WebSocket; here it is the fake, created on first use.
const sockets: FakeSocket[] = [];
const urls: string[] = [];
Object.assign(globalThis, {
  location: { protocol: 'http:', host: '127.0.0.1:4567' },
  document: { title: '' },
  WebSocket: function (url: string) {
    urls.push(url);
    const socket = new FakeSocket();
    sockets.push(socket);
    queueMicrotask(() => socket.open());
    return socket;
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

const wsl = { kind: 'wsl', distro: 'Ubuntu' };
const query = { pattern: 'x', regex: false, caseSensitive: false, wholeWord: false, include: '', exclude: '', maxResults: 0 };
const conn = { id: '', name: 'local', driver: 'sqlite', file: 'C:\\db.sqlite', hasPassword: false };

// The catalogue of bound operations: each name with arguments in call order.
const catalogue: [string, unknown[]][] = [
  ['Version', []],
  ['SetDirty', [true]],
  ['Quit', []],
  ['GetSettings', []],
  ['GetDefaultSettings', []],
  ['GetConfigPaths', []],
  ['GetSnippets', []],
  ['GetState', []],
  ['SaveState', [{ env: wsl, openFiles: ['a'], active: 'a', recent: null }]],
  ['HostInfo', []],
  ['ListDistros', []],
  ['WSLHome', ['Ubuntu']],
  ['WSLPath', ['Ubuntu', '/home/u']],
  ['EffectiveEnv', ['C:\\p', wsl]],
  ['ListDir', ['C:\\p']],
  ['ReadFile', ['C:\\p\\a.go']],
  ['WriteFile', ['C:\\p\\a.go', 'text', '\r\n', true]],
  ['ModTime', ['C:\\p\\a.go']],
  ['CreateFile', ['C:\\p\\b.go']],
  ['CreateDir', ['C:\\p\\d']],
  ['Rename', ['C:\\p\\a.go', 'C:\\p\\c.go']],
  ['Delete', ['C:\\p\\c.go']],
  ['JoinPath', ['C:\\p', 'x.go']],
  ['ListFiles', ['C:\\p']],
  ['RevealInExplorer', ['C:\\p\\a.go']],
  ['OpenFolderDialog', ['C:\\p']],
  ['OpenFileDialog', ['C:\\p']],
  ['SaveAsDialog', ['C:\\p', 'nuevo.go']],
  ['Search', ['C:\\p', query]],
  ['CancelSearch', []],
  ['ReplaceInFiles', [['C:\\p\\a.go'], query, 'y']],
  ['RunFile', ['C:\\p\\a.go', 'go', wsl]],
  ['RunCommand', ['C:\\p', 'ls -la', wsl]],
  ['StopRun', []],
  ['Format', ['C:\\p\\a.go', 'go', 'package a', wsl]],
  ['DetectTools', [wsl]],
  ['OpenTerminal', ['C:\\p', wsl]],
  ['TermStart', ['t1', 'C:\\p', wsl, 120, 30]],
  ['TermStartAgent', ['a1', 'Claude Code', 'C:\\p', wsl, 100, 40]],
  ['TermWrite', ['t1', 'ls\r']],
  ['TermResize', ['t1', 80, 24]],
  ['TermClose', ['t1']],
  ['TermCloseAll', []],
  ['LspStart', ['go', 'C:\\p', wsl, 'c1']],
  ['LspSend', ['go|Windows|C:\\p|c1', '{"jsonrpc":"2.0"}']],
  ['LspStop', ['go|Windows|C:\\p|c1']],
  ['LspStopAll', []],
  ['LspInstallCommand', ['go', 'C:\\p', wsl]],
  ['LspInstall', ['php', 'C:\\p', wsl]],
  ['GitStatus', ['C:\\p']],
  ['GitShow', ['C:\\p', 'HEAD', 'a.go']],
  ['GitStage', ['C:\\p', ['a.go', 'b.go']]],
  ['GitUnstage', ['C:\\p', ['a.go']]],
  ['GitDiscard', ['C:\\p', ['b.go']]],
  ['GitCommit', ['C:\\p', 'mensaje', false]],
  ['GitBranches', ['C:\\p']],
  ['GitCheckout', ['C:\\p', 'origin/dev', true]],
  ['GitCreateBranch', ['C:\\p', 'feature']],
  ['GitLog', ['C:\\p', 'a.go', 200]],
  ['GitCommitFiles', ['C:\\p', 'abc123']],
  ['GitInit', ['C:\\p']],
  ['GitRemote', ['C:\\p', 'push', true]],
  ['DBConnections', []],
  ['DBSaveConnection', [conn, 'secret', false]],
  ['DBSetConnectionView', ['0123456789abcdef', 'grupo', ['public']]],
  ['DBDeleteConnection', ['0123456789abcdef']],
  ['DBConsole', ['0123456789abcdef']],
  ['DBFileConnection', ['C:\\q.sql']],
  ['DBSetFileConnection', ['C:\\q.sql', '0123456789abcdef']],
  ['DBTest', [conn, '', true]],
  ['DBConnect', ['0123456789abcdef']],
  ['DBDisconnect', ['0123456789abcdef']],
  ['DBConnected', []],
  ['DBSchemas', ['0123456789abcdef']],
  ['DBTables', ['0123456789abcdef', 'public']],
  ['DBColumns', ['0123456789abcdef', 'public', 'users']],
  ['DBQuery', ['0123456789abcdef', 'SELECT 1', 1000]],
  ['DBCancel', ['0123456789abcdef']],
  ['DBApplyChanges', ['0123456789abcdef', 'public', 'users', [{ op: 'delete', key: { id: '1' } }]]],
  ['ImportIndex', [['C:\\p', 'C:\\q']]],
  ['ImportFileDecls', ['C:\\p\\A.java']],
  ['SystemInfo', []],
];

test('the catalogue has 82 operations and the bridge exports a wrapper for each, and no others', () => {
  assert.equal(catalogue.length, 82);
  const wrappers = Object.keys(bridge).filter((name) => /^[A-Z]/.test(name));
  assert.deepEqual(wrappers.sort(), catalogue.map(([name]) => name).sort());
});

test('each wrapper sends its own operation name with its arguments in order', async () => {
  for (const [name, args] of catalogue) {
    void bridge[name](...args);
    await settle();
    const frame = lastFrame();
    assert.equal(frame.op, name);
    assert.deepEqual(frame.args, args, name);
  }
  assert.deepEqual(urls, ['ws://127.0.0.1:4567/bridge']);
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

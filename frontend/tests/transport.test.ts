import assert from 'node:assert/strict';
import { test } from 'node:test';
import { CONNECTION_LOST, createBridge } from '../src/platform/transport';
import { FakeSocket } from './fake-socket';

function connected() {
  const socket = new FakeSocket();
  let opened = 0;
  const bridge = createBridge(() => {
    opened++;
    return socket;
  });
  return { socket, bridge, openedCount: () => opened };
}

test('calls made before the socket opens are sent on open, in order, with increasing ids', () => {
  const { socket, bridge, openedCount } = connected();
  void bridge.call('ReadFile', ['/tmp/a.txt']);
  void bridge.call('Version', []);
  assert.equal(openedCount(), 1);
  assert.deepEqual(socket.sent, []);
  socket.open();
  void bridge.call('ListDir', ['/tmp']);
  assert.deepEqual(socket.sent, [
    { id: 1, op: 'ReadFile', args: ['/tmp/a.txt'] },
    { id: 2, op: 'Version', args: [] },
    { id: 3, op: 'ListDir', args: ['/tmp'] },
  ]);
  assert.equal(openedCount(), 1, 'one socket for the whole page');
});

test('answers settle the call with the same id', async () => {
  const cases: { reply: object; want?: unknown; error?: string }[] = [
    { reply: { result: { path: '/a', eol: '\n' } }, want: { path: '/a', eol: '\n' } },
    { reply: { result: 'text' }, want: 'text' },
    { reply: { result: 0 }, want: 0 },
    { reply: { result: false }, want: false },
    { reply: { result: null }, want: null },
    { reply: {}, want: null },
    { reply: { error: 'open /x: no such file or directory' }, error: 'open /x: no such file or directory' },
    { reply: { error: '' }, error: '' },
  ];
  const { socket, bridge } = connected();
  socket.open();
  const calls = cases.map(() => bridge.call('Op', []));
  // Answer out of order: a slow call must not hold up a fast one.
  for (let i = cases.length - 1; i >= 0; i--) socket.deliver({ id: i + 1, ...cases[i]!.reply });
  for (const [i, c] of cases.entries()) {
    if (c.error === undefined) {
      assert.deepEqual(await calls[i], c.want);
    } else {
      await assert.rejects(calls[i]!, (err: unknown) => err instanceof Error && err.message === c.error);
    }
  }
});

test('frames that match no call, or are no JSON object, change nothing', async () => {
  const { socket, bridge } = connected();
  socket.open();
  const call = bridge.call<string>('Version', []);
  const warn = console.warn;
  console.warn = () => {};
  try {
    for (const junk of ['not json', '42', 'null', '[]', '{"id": 99, "result": 1}', '{"result": 2}']) {
      socket.deliver(junk);
    }
  } finally {
    console.warn = warn;
  }
  socket.deliver({ id: 1, result: '1.5.1' });
  assert.equal(await call, '1.5.1');
});

test('every handler of an event gets every delivery, with the arguments spread', () => {
  const { socket, bridge, openedCount } = connected();
  const got: string[] = [];
  bridge.onEvent('lsp:msg', (key: string, text: string) => got.push(`a ${key} ${text}`));
  bridge.onEvent('lsp:msg', (key: string, text: string) => got.push(`b ${key} ${text}`));
  bridge.onEvent('app:close-requested', (...args: unknown[]) => got.push(`close ${args.length}`));
  assert.equal(openedCount(), 1, 'subscribing opens the socket so events can arrive');
  socket.open();
  socket.deliver({ event: 'lsp:msg', args: ['go|Linux|/p|1', '{"jsonrpc":"2.0"}'] });
  socket.deliver({ event: 'lsp:msg', args: ['k', 'second'] });
  socket.deliver({ event: 'app:close-requested' });
  socket.deliver({ event: 'term:exit', args: [{ id: 't1', code: 0 }] });
  assert.deepEqual(got, [
    'a go|Linux|/p|1 {"jsonrpc":"2.0"}',
    'b go|Linux|/p|1 {"jsonrpc":"2.0"}',
    'a k second',
    'b k second',
    'close 0',
  ]);
});

test('frames the socket hands over already decoded settle calls and reach handlers as their text would', async () => {
  const { socket, bridge } = connected();
  const got: unknown[] = [];
  bridge.onEvent('term:data', (data: unknown) => got.push(data));
  socket.open();
  const call = bridge.call<string>('Version', []);
  const decoded = (frame: unknown) => socket.onmessage?.({ data: frame } as MessageEvent);
  decoded({ event: 'term:data', args: [{ id: 't1', data: 'ls\r\n' }] });
  decoded(null);
  decoded({ id: 1, result: '1.5.1' });
  assert.equal(await call, '1.5.1');
  assert.deepEqual(got, [{ id: 't1', data: 'ls\r\n' }]);
});

for (const how of ['close', 'fail'] as const) {
  test(`after the socket ends (${how}), pending, queued and later calls fail as lost`, async () => {
    const { socket, bridge, openedCount } = connected();
    const queued = bridge.call('Version', []);
    socket.open();
    const pending = bridge.call('Search', ['/p', {}]);
    socket[how]();
    socket.close(); // a browser sends close after error; the second end changes nothing
    const later = bridge.call('Version', []);
    for (const call of [queued, pending, later]) {
      await assert.rejects(call, { message: CONNECTION_LOST });
    }
    socket.deliver({ id: 2, result: 'late' });
    assert.equal(openedCount(), 1, 'no reconnection');
  });
}

test('a socket that never opens fails the queued calls when it ends', async () => {
  const { socket, bridge } = connected();
  const queued = bridge.call('Version', []);
  socket.fail();
  await assert.rejects(queued, { message: CONNECTION_LOST });
  assert.deepEqual(socket.sent, []);
});

test('a socket that cannot be created counts as lost', async () => {
  const bridge = createBridge(() => {
    throw new Error('SecurityError');
  });
  await assert.rejects(bridge.call('Version', []), { message: CONNECTION_LOST });
});

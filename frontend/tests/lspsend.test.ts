import assert from 'node:assert/strict';
import { test } from 'node:test';
import { FakeSocket, workerOver } from './fake-socket';

// The language client's messages travel as LspSend calls over the page's socket; a stand-in
// worker hands them to a fake socket whose answers the test gives by hand.
const socket = new FakeSocket();
Object.assign(globalThis, {
  location: { protocol: 'http:', host: '127.0.0.1:4567' },
  document: { title: '' },
  Worker: function () {
    return workerOver(socket);
  },
});
const { LanguageClient } = await import('../src/contrib/lsp/client');
const { Version } = await import('../src/platform/bridge');

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const carried = () => socket.sent.filter((f) => f.op === 'LspSend').map((f) => JSON.parse(f.args[1]).method);
const answer = (frame: any) => socket.deliver({ id: frame.id, result: null });

test('a message leaves at once when none is in flight, and otherwise after the one before it', async () => {
  // The socket is open before the client speaks.
  socket.responder = (frame) => (frame.op === 'Version' ? { id: frame.id, result: '0' } : undefined);
  await Version();
  socket.responder = null;
  const client = new LanguageClient('typescript', 0, {} as never);
  client.key = 'k';

  client.notify('first', {});
  assert.deepEqual(carried(), ['first'], 'sent within the call, not a task later');
  client.notify('second', {});
  client.notify('third', {});
  await settle();
  assert.deepEqual(carried(), ['first'], 'later messages wait for the call carrying the first');
  answer(socket.sent.at(-1));
  await settle();
  assert.deepEqual(carried(), ['first', 'second']);
  answer(socket.sent.at(-1));
  await settle();
  assert.deepEqual(carried(), ['first', 'second', 'third']);
  answer(socket.sent.at(-1));
  await settle();

  client.notify('fourth', {});
  assert.deepEqual(carried().at(-1), 'fourth', 'with all answered, the next leaves at once again');
  answer(socket.sent.at(-1));
  await settle();
});

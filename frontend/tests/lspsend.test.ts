import assert from 'node:assert/strict';
import { mock, test } from 'node:test';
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

const settle = () => new Promise((resolve) => setImmediate(resolve));
const carried = () => socket.sent.filter((f) => f.op === 'LspSend').map((f) => JSON.parse(f.args[1]).method);

async function newClient() {
  // The socket is open before the client speaks.
  socket.responder = (frame) => (frame.op === 'Version' ? { id: frame.id, result: '0' } : undefined);
  await Version();
  socket.responder = null;
  socket.sent = [];
  const client = new LanguageClient('typescript', 0, {} as never);
  client.key = 'k';
  return client;
}

test('a completion asked right after a change leaves at once, without waiting for the change\'s answer', async () => {
  const client = await newClient();
  client.notify('textDocument/didChange', {});
  assert.deepEqual(carried(), ['textDocument/didChange'], 'sent within the call, not a task later');
  const completion = client.request('textDocument/completion', {});
  client.notify('$/cancelRequest', {});
  assert.deepEqual(carried(), ['textDocument/didChange', 'textDocument/completion', '$/cancelRequest']);
  await settle();
  assert.equal(carried().length, 3);
  for (const frame of socket.sent) socket.deliver({ id: frame.id, result: null });
  client.handle({ id: JSON.parse(socket.sent[1].args[1]).id, result: ['item'] });
  assert.deepEqual(await completion, ['item']);
});

test('a send that fails is logged, and the request it carried fails after a moment for the server\'s end to explain it', async () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    const client = await newClient();
    const answer = client.request('textDocument/hover', {});
    const outcome = answer.then(() => 'answered', (err: Error) => err.message);
    client.notify('textDocument/didChange', {});
    const [hover, change] = socket.sent;
    socket.deliver({ id: change.id, result: null });
    socket.deliver({ id: hover.id, error: 'language server k is not running' });
    await settle();
    assert.match(client.log.join(''), /send: language server k is not running/);
    mock.timers.tick(2_000);
    assert.equal(await outcome, 'textDocument/hover: language server k is not running');
  } finally {
    mock.timers.reset();
  }
});

// Reads the page inside a WebKitGTK window through WebKit's remote inspector, which any
// WebKitGTK program serves when started with WEBKIT_INSPECTOR_HTTP_SERVER=HOST:PORT. Needs
// node's WebSocket client (node --experimental-websocket on Node.js 20).
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Connects to the inspector at `address` (host:port), retrying until `deadline` (ms since epoch). */
export async function connectInspector(address, deadline) {
  let path = null;
  while (!path) {
    if (Date.now() > deadline) throw new Error(`no page to inspect at ${address}`);
    try {
      const index = await (await fetch(`http://${address}/`)).text();
      path = /(\/socket\/\d+\/\d+\/WebPage)/.exec(index)?.[1] ?? null;
    } catch { /* not listening yet */ }
    if (!path) await sleep(10);
  }
  const ws = new WebSocket(`ws://${address}${path}`);
  await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = reject; });
  let target = null;
  let nextId = 1;
  const waiting = new Map();
  ws.onmessage = (ev) => {
    const m = JSON.parse(ev.data);
    // A navigation can move the page into a new process, which is a new target.
    if (m.method === 'Target.targetCreated') target = m.params.targetInfo.targetId;
    if (m.method === 'Target.didCommitProvisionalTarget') target = m.params.newTargetId;
    if (m.method === 'Target.dispatchMessageFromTarget') {
      const inner = JSON.parse(m.params.message);
      waiting.get(inner.id)?.(inner);
      waiting.delete(inner.id);
    }
  };
  return {
    /** The value of `expression` in the page, or undefined while the page cannot answer. */
    async evaluate(expression) {
      if (!target) return undefined;
      const id = nextId++;
      const answer = new Promise((resolve) => {
        waiting.set(id, resolve);
        setTimeout(() => { waiting.delete(id); resolve(null); }, 2000);
      });
      ws.send(JSON.stringify({ id: nextId++, method: 'Target.sendMessageToTarget', params: { targetId: target,
        message: JSON.stringify({ id, method: 'Runtime.evaluate', params: { expression, returnByValue: true } }) } }));
      const inner = await answer;
      return inner?.result?.wasThrown ? undefined : inner?.result?.result?.value;
    },
    /** Waits until `expression` is true in the page. */
    async until(expression, deadline) {
      while (Date.now() < deadline) {
        if (await this.evaluate(expression) === true) return;
        await sleep(5);
      }
      throw new Error(`timed out waiting for ${expression}`);
    },
    close() { ws.close(); },
  };
}

// Terminal output arrives as one streamed response per session, read here: the browser takes
// bytes this way at several times the rate it takes WebSocket frames, and a read off the
// page's thread is never held up by its drawing. Each chunk passes to the page without a copy.

/** What the page asks: open or drop the stream of a session. */
export type StreamAsk = { open: string } | { close: string };

/** What the page hears: the stream is ready (or refused), a chunk, or its end. */
export type StreamNews =
  | { id: string; ready: true }
  | { id: string; refused: string }
  | { id: string; bytes: Uint8Array }
  | { id: string; end: true };

interface WorkerScope {
  postMessage(message: StreamNews, transfer?: Transferable[]): void;
  onmessage: ((ev: MessageEvent<StreamAsk>) => void) | null;
}

const scope = self as unknown as WorkerScope;
const readers = new Map<string, AbortController>();

async function open(id: string): Promise<void> {
  const abort = new AbortController();
  readers.set(id, abort);
  try {
    const res = await fetch(`/term/stream?id=${encodeURIComponent(id)}`, { credentials: 'same-origin', cache: 'no-store', signal: abort.signal });
    if (!res.ok || !res.body) {
      scope.postMessage({ id, refused: `${res.status} ${res.statusText}` });
      return;
    }
    scope.postMessage({ id, ready: true });
    const reader = res.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      scope.postMessage({ id, bytes: value }, [value.buffer]);
    }
    scope.postMessage({ id, end: true });
  } catch {
    // A stream cut short ends all the same: the session's exit still comes by its event.
    if (readers.get(id) === abort) scope.postMessage({ id, end: true });
  } finally {
    if (readers.get(id) === abort) readers.delete(id);
  }
}

scope.onmessage = (ev) => {
  const ask = ev.data;
  if ('open' in ask) void open(ask.open);
  else readers.get(ask.close)?.abort();
};

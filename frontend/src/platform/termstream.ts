// Terminal output arrives as one streamed response per session: the browser takes bytes this
// way at several times the rate it takes WebSocket frames. The page reads the streams itself. A
// worker would keep the reads off the page's thread, but the hop to the page cost the machine
// more than the reads do, and during a flood every thread takes a core the emulator needs.

export interface StreamHandlers {
  bytes: (chunk: Uint8Array) => void;
  end: () => void;
}

// Each stream holds one of the few connections (six) a browser keeps to a server over HTTP/1.1,
// which the page's assets and previews share: sessions past this many take events instead.
const MAX_STREAMS = 4;
// A stream the browser has not opened by then (its connections all busy) is given up.
const OPEN_LIMIT_MS = 5000;

const streams = new Map<string, AbortController>();

async function read(id: string, abort: AbortController, handlers: StreamHandlers, opened: () => void): Promise<void> {
  const res = await fetch(`/term/stream?id=${encodeURIComponent(id)}`, { credentials: 'same-origin', cache: 'no-store', signal: abort.signal });
  if (!res.ok || !res.body) throw new Error(`${res.status} ${res.statusText}`);
  opened();
  try {
    const reader = res.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      handlers.bytes(value);
    }
  } catch {
    // A stream cut short ends all the same: the session's exit still comes by its event.
  }
  if (streams.get(id) === abort) {
    streams.delete(id);
    handlers.end();
  }
}

/**
 * Opens the output stream of session `id`, resolving once the back end has it, so that the
 * session's first output already takes it; rejects when it cannot be opened.
 */
export function openTerminalStream(id: string, handlers: StreamHandlers): Promise<void> {
  if (streams.size >= MAX_STREAMS) return Promise.reject(new Error('too many streams'));
  const abort = new AbortController();
  streams.set(id, abort);
  return new Promise<void>((resolve, reject) => {
    const timer = setTimeout(() => {
      closeTerminalStream(id);
      reject(new Error('stream not opened in time'));
    }, OPEN_LIMIT_MS);
    read(id, abort, handlers, () => {
      clearTimeout(timer);
      resolve();
    }).catch((err: unknown) => {
      clearTimeout(timer);
      if (streams.get(id) === abort) streams.delete(id);
      reject(err instanceof Error ? err : new Error(String(err)));
    });
  });
}

export function closeTerminalStream(id: string): void {
  streams.get(id)?.abort();
  streams.delete(id);
}

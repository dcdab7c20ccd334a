// The page's one connection to the back end: JSON frames over a single WebSocket.
//
//   page → back end   {"id": 7, "op": "ReadFile", "args": ["/tmp/a.txt"]}
//   back end → page   {"id": 7, "result": …}  or  {"id": 7, "error": "text"}
//   back end → page   {"event": "run:event", "args": [ … ]}
//
// The socket is opened on first use. Calls made before it is open wait in a queue. Once it
// closes or fails the back end is gone for good (it only goes away when the program ends), so
// every pending and later call fails with one fixed text and nothing reconnects.

import type { WorkerNews } from './socket.worker';
import { workerUrl } from './workers';

export const CONNECTION_LOST = 'conexión con el proceso principal perdida';

/** The part of the browser's WebSocket that the transport uses. */
export interface BridgeSocket {
  send(data: string): void;
  onopen: ((ev: Event) => void) | null;
  /** `ev.data` is a frame's text, or the frame already decoded. */
  onmessage: ((ev: MessageEvent) => void) | null;
  onclose: ((ev: CloseEvent) => void) | null;
  onerror: ((ev: Event) => void) | null;
}

export type SocketFactory = () => BridgeSocket;

export type EventHandler = (...args: any[]) => void;

export interface Bridge {
  /** Calls an operation; resolves with its result, rejects with an Error carrying its text. */
  call<T>(op: string, args: unknown[]): Promise<T>;
  /** Adds a handler for every delivery of a back-end event. */
  onEvent(name: string, handler: EventHandler): void;
}

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

// Start-up timing: the moments the page first calls and first hears back, for measuring.
function markOnce(name: string): void {
  if (typeof performance === 'undefined' || performance.getEntriesByName(name).length) return;
  performance.mark(name);
}

export function createBridge(openSocket: SocketFactory): Bridge {
  let socket: BridgeSocket | null = null;
  let open = false;
  let lost = false;
  let nextId = 1;
  const queue: string[] = [];
  const pending = new Map<number, Pending>();
  const handlers = new Map<string, EventHandler[]>();

  function fail(): void {
    if (lost) return;
    lost = true;
    open = false;
    queue.length = 0;
    const waiting = [...pending.values()];
    pending.clear();
    for (const p of waiting) p.reject(new Error(CONNECTION_LOST));
  }

  function connect(): void {
    if (socket || lost) return;
    try {
      socket = openSocket();
    } catch {
      fail();
      return;
    }
    socket.onopen = () => {
      if (lost) return;
      open = true;
      for (const frame of queue.splice(0)) transmit(frame);
    };
    socket.onmessage = (ev) => receive(ev.data);
    socket.onclose = fail;
    socket.onerror = fail;
  }

  function transmit(frame: string): void {
    try {
      socket!.send(frame);
    } catch {
      fail();
    }
  }

  // A frame arrives as its text, or already decoded by the socket's worker.
  function receive(data: unknown): void {
    let msg: any = data;
    if (typeof data === 'string') {
      try {
        msg = JSON.parse(data);
      } catch {
        console.warn('bridge: frame is not JSON', data.slice(0, 200));
        return;
      }
    }
    if (msg === null || typeof msg !== 'object') return;
    if (typeof msg.event === 'string') {
      deliver(msg.event, Array.isArray(msg.args) ? msg.args : []);
      return;
    }
    const p = pending.get(msg.id);
    if (!p) return;
    pending.delete(msg.id);
    markOnce('talvoro:first-answer');
    if ('error' in msg && msg.error !== null && msg.error !== undefined) {
      p.reject(new Error(typeof msg.error === 'string' ? msg.error : String(msg.error)));
    } else {
      p.resolve(msg.result ?? null);
    }
  }

  function deliver(name: string, args: unknown[]): void {
    for (const handler of handlers.get(name) ?? []) {
      // One failing view must not starve the others of the event; the failure still
      // reaches the page's error reporting.
      try {
        handler(...args);
      } catch (err) {
        queueMicrotask(() => {
          throw err;
        });
      }
    }
  }

  return {
    call<T>(op: string, args: unknown[]): Promise<T> {
      markOnce('talvoro:first-call');
      connect();
      if (lost) return Promise.reject(new Error(CONNECTION_LOST));
      const id = nextId++;
      const frame = JSON.stringify({ id, op, args });
      return new Promise<T>((resolve, reject) => {
        pending.set(id, { resolve: resolve as (v: unknown) => void, reject });
        if (open) transmit(frame);
        else queue.push(frame);
      });
    },
    onEvent(name: string, handler: EventHandler): void {
      const list = handlers.get(name);
      if (list) list.push(handler);
      else handlers.set(name, [handler]);
      connect();
    },
  };
}

/**
 * The page's own socket: same origin, path /bridge, the session cookie going along by itself,
 * held by a worker (socket.worker.ts says why) and relayed to this thread.
 */
export function pageSocket(): BridgeSocket {
  const worker = new Worker(workerUrl('socket.worker'), { type: 'module' });
  const socket: BridgeSocket = {
    send: (data) => worker.postMessage(data),
    onopen: null,
    onmessage: null,
    onclose: null,
    onerror: null,
  };
  worker.onmessage = (ev: MessageEvent<WorkerNews>) => {
    const news = ev.data;
    if (typeof news === 'string') socket.onmessage?.(ev);
    else if ('frame' in news) socket.onmessage?.({ data: news.frame } as MessageEvent);
    else if (news.state === 'open') socket.onopen?.(new Event('open'));
    else if (news.state === 'close') socket.onclose?.(new Event('close') as CloseEvent);
    else socket.onerror?.(new Event('error'));
  };
  // A worker that cannot start leaves the page without its connection, as a refused socket would.
  worker.onerror = (ev) => socket.onerror?.(ev);
  return socket;
}

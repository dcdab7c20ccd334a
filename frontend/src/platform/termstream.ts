// The page's side of terminal output streams (termstream.worker.ts says why they exist): one
// worker reads every session's stream and hands over its chunks.

import type { StreamNews } from './termstream.worker';
import { workerUrl } from './workers';

export interface StreamHandlers {
  bytes: (chunk: Uint8Array) => void;
  end: () => void;
}

interface Pending extends StreamHandlers {
  ready?: { resolve: () => void; reject: (err: Error) => void };
}

// Each stream holds one of the few connections (six) a browser keeps to a server over HTTP/1.1,
// which the page's assets and previews share: sessions past this many take events instead.
const MAX_STREAMS = 4;
// A stream the browser has not opened by then (its connections all busy) is given up.
const OPEN_LIMIT_MS = 5000;

let worker: Worker | null = null;
const streams = new Map<string, Pending>();

function streamWorker(): Worker {
  if (worker) return worker;
  worker = new Worker(workerUrl('termstream.worker'), { type: 'module' });
  worker.onmessage = (ev: MessageEvent<StreamNews>) => {
    const news = ev.data;
    const s = streams.get(news.id);
    if (!s) return;
    if ('bytes' in news) s.bytes(news.bytes);
    else if ('ready' in news) {
      s.ready?.resolve();
      s.ready = undefined;
    }
    else if ('refused' in news) {
      streams.delete(news.id);
      s.ready?.reject(new Error(news.refused));
    } else {
      streams.delete(news.id);
      s.ready?.reject(new Error('stream ended'));
      s.end();
    }
  };
  return worker;
}

/**
 * Opens the output stream of session `id`, resolving once the back end has it, so that the
 * session's first output already takes it; rejects when it cannot be opened.
 */
export function openTerminalStream(id: string, handlers: StreamHandlers): Promise<void> {
  if (streams.size >= MAX_STREAMS) return Promise.reject(new Error('too many streams'));
  return new Promise<void>((resolve, reject) => {
    const timer = setTimeout(() => {
      closeTerminalStream(id);
      reject(new Error('stream not opened in time'));
    }, OPEN_LIMIT_MS);
    const settle = <T>(f: (v: T) => void) => (v: T) => {
      clearTimeout(timer);
      f(v);
    };
    streams.set(id, { ...handlers, ready: { resolve: settle(resolve), reject: settle(reject) } });
    streamWorker().postMessage({ open: id });
  });
}

export function closeTerminalStream(id: string): void {
  if (!streams.delete(id)) return;
  worker?.postMessage({ close: id });
}

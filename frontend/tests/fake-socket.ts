// A stand-in for the browser's WebSocket that records what the page sends and lets a test
// play the back end's side.

import type { BridgeSocket } from '../src/platform/transport';

export class FakeSocket implements BridgeSocket {
  sent: any[] = [];
  onopen: ((ev: Event) => void) | null = null;
  onmessage: ((ev: MessageEvent) => void) | null = null;
  onclose: ((ev: CloseEvent) => void) | null = null;
  onerror: ((ev: Event) => void) | null = null;
  /** Answers each frame as it is sent; no answer when it returns undefined. */
  responder: ((frame: any) => object | undefined) | null = null;

  send(data: string): void {
    const frame = JSON.parse(data);
    this.sent.push(frame);
    const reply = this.responder?.(frame);
    if (reply) queueMicrotask(() => this.deliver(reply));
  }
  open(): void {
    this.onopen?.({} as Event);
  }
  deliver(message: object | string): void {
    const data = typeof message === 'string' ? message : JSON.stringify(message);
    this.onmessage?.({ data } as MessageEvent);
  }
  close(): void {
    this.onclose?.({} as CloseEvent);
  }
  fail(): void {
    this.onerror?.({} as Event);
  }
}

/** A stand-in for the page's socket worker, relaying between the page and `socket` as the
 * real worker relays between the page and its WebSocket. */
export function workerOver(socket: FakeSocket) {
  const worker = {
    onmessage: null as ((ev: { data: unknown }) => void) | null,
    onerror: null,
    postMessage: (data: string) => socket.send(data),
  };
  socket.onopen = () => worker.onmessage?.({ data: { state: 'open' } });
  socket.onmessage = (ev) => worker.onmessage?.({ data: { frame: JSON.parse(ev.data) } });
  socket.onclose = () => worker.onmessage?.({ data: { state: 'close' } });
  socket.onerror = () => worker.onmessage?.({ data: { state: 'error' } });
  queueMicrotask(() => socket.open());
  return worker;
}

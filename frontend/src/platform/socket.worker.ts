// The page's WebSocket lives in this worker so that the socket is read as soon as a frame
// arrives. The browser holds only about 128 KB of received frames for a page; a socket read on
// the page's own thread waits while that thread parses and draws, and a stream of terminal
// output then arrives in small gulps with idle gaps between them. Here frames are read at once
// and queue for the page as messages; the back end's acknowledgements of terminal output keep
// that queue short. Frames are decoded here as well, which spares the page's thread a copy of
// each; a frame that is no JSON object goes on as its text, for the page to judge. The page's frames
// pass to the socket unchanged, and the socket's opening, closing and failure arrive as
// { state } records.

export type SocketState = 'open' | 'close' | 'error';

/** What the page hears from the worker. */
export type WorkerNews = { state: SocketState } | { frame: unknown } | string;

interface WorkerScope {
  postMessage(message: WorkerNews): void;
  onmessage: ((ev: MessageEvent) => void) | null;
}

const scope = self as unknown as WorkerScope;
const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
const socket = new WebSocket(`${scheme}//${location.host}/bridge`);
const report = (state: SocketState) => () => scope.postMessage({ state });

socket.onopen = report('open');
socket.onclose = report('close');
socket.onerror = report('error');
socket.onmessage = (ev) => {
  if (typeof ev.data !== 'string') return;
  let frame: unknown = null;
  try {
    frame = JSON.parse(ev.data);
  } catch {
    // reported by the page
  }
  scope.postMessage(frame !== null && typeof frame === 'object' ? { frame } : ev.data);
};
scope.onmessage = (ev) => {
  try {
    socket.send(ev.data);
  } catch {
    report('error')();
  }
};

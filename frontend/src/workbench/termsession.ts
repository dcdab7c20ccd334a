// Pseudo-console sessions in a terminal emulator, shared by the integrated terminals and the
// agents: keystrokes and size changes go to the back end in order, its output comes back as
// bytes on the session's stream (or as "term:data" where no stream could be opened), and
// "term:exit" marks the session ended once the stream has delivered all it carried.

import '@xterm/xterm/css/xterm.css';
import { FitAddon } from '@xterm/addon-fit';
import { Terminal } from '@xterm/xterm';
import type { ITerminalOptions } from '@xterm/xterm';
import { clipboardGetText, clipboardSetText, onEvent, TermAck, TermClose, TermCloseAll, TermResize, TermWrite } from '../platform/bridge';
import type { Env } from '../platform/types';
import { closeTerminalStream, openTerminalStream } from '../platform/termstream';
import { OutputQueue } from '../base/outputqueue';
import { errorText } from '../base/paths';
import { on } from './events';
import { workbench } from './workbench';

export const SCROLLBACK_LINES = 10_000;
// Drawn output is acknowledged in batches of this many characters, or after a short quiet
// spell: the back end reads on only while the page keeps up, so a flood never buries the page.
// Output on a stream has a window twice as wide, so its batches are too: each
// acknowledgement is a call and its answer through the socket and its worker.
const ACK_BATCH = 64 * 1024;
const STREAM_ACK_BATCH = 128 * 1024;
const ACK_DELAY_MS = 20;
// A write to the emulator is one task of the page's: long enough during a flood that the page
// does not draw between every two chunks, short enough that keys are answered at once.
const WRITE_SIZES = { min: 16 * 1024, max: 512 * 1024, targetMs: 24 };

export interface TerminalSession {
  readonly id: string;
  readonly term: Terminal;
  readonly fit: FitAddon;
  alive: boolean;
  /** The pending writes, so that keystrokes reach the back end one after the other. */
  writes: Promise<unknown>;
  onExit: (code: number) => void;
  host?: HTMLElement;
  tab?: HTMLElement;
  name?: string;
  /** Drawn and not yet acknowledged. */
  unacked: number;
  ackTimer?: ReturnType<typeof setTimeout>;
  /** Settles when the session's output stream has ended; unset while output comes as events. */
  streamEnd?: Promise<void>;
  /** Output not yet handed to the emulator, and whether a write of it is being parsed. */
  output: OutputQueue;
  writing: boolean;
}

const sessions = new Map<string, TerminalSession>();

function cssVar(name: string): string {
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
}

/** The emulators' look: the editor's font a size smaller, the page's colours. */
export function terminalOptions(): ITerminalOptions {
  const editor = workbench.settings?.editor;
  return {
    fontFamily: editor?.fontFamily || cssVar('--font-mono') || 'monospace',
    fontSize: Math.max(9, (editor?.fontSize || 14) - 1),
    theme: {
      background: cssVar('--bg'),
      foreground: cssVar('--text'),
      cursor: cssVar('--text'),
      cursorAccent: cssVar('--bg'),
      selectionBackground: cssVar('--bg-active'),
    },
  };
}

export function createTerminalSession(onExit: (code: number) => void): TerminalSession {
  const term = new Terminal({ cursorBlink: true, scrollback: SCROLLBACK_LINES, allowTransparency: false, ...terminalOptions() });
  const fit = new FitAddon();
  term.loadAddon(fit);
  const session: TerminalSession = { id: crypto.randomUUID(), term, fit, alive: false, writes: Promise.resolve(), onExit, unacked: 0, output: new OutputQueue(WRITE_SIZES), writing: false };
  sessions.set(session.id, session);
  term.onData((data) => sendTerminalInput(session, data));
  term.onResize(({ cols, rows }) => {
    if (session.alive) TermResize(session.id, cols, rows).catch(() => {});
  });
  term.attachCustomKeyEventHandler((e) => clipboardKey(session, e));
  return session;
}

/** Ctrl+C copies when there is a selection (or with Shift), else interrupts; Ctrl+V pastes. */
function clipboardKey(session: TerminalSession, e: KeyboardEvent): boolean {
  if (e.type !== 'keydown' || !e.ctrlKey || e.altKey) return true;
  const key = e.key.toLowerCase();
  if (key === 'c' && (e.shiftKey || session.term.hasSelection())) {
    const text = session.term.getSelection();
    if (text) void clipboardSetText(text).catch(() => {});
    session.term.clearSelection();
    e.preventDefault();
    return false;
  }
  if (key === 'v') {
    e.preventDefault();
    void clipboardGetText().then((text) => text && session.term.paste(text), () => {});
    return false;
  }
  return true;
}

function acknowledge(session: TerminalSession): void {
  clearTimeout(session.ackTimer);
  session.ackTimer = undefined;
  const units = session.unacked;
  session.unacked = 0;
  if (units > 0 && session.alive) TermAck(session.id, units).catch(() => {});
}

function written(session: TerminalSession, units: number): void {
  session.unacked += units;
  if (session.unacked >= (session.streamEnd ? STREAM_ACK_BATCH : ACK_BATCH)) acknowledge(session);
  else session.ackTimer ??= setTimeout(() => acknowledge(session), ACK_DELAY_MS);
}

// All that the emulator shows goes through the session's queue, one write at a time, so that
// a line of ours (the exit, an error) keeps its place after the output before it. The program's
// output is acknowledged once parsed: text in characters, bytes in bytes, as the back end
// counted them.
function show(session: TerminalSession, data: string | Uint8Array, counted: boolean): void {
  session.output.push(data, counted);
  if (!session.writing) writeNext(session);
}

function writeNext(session: TerminalSession): void {
  const next = session.output.take();
  session.writing = next !== undefined;
  if (!next) return;
  // The emulator parses this write right after the one before, in the same task, or in a task
  // of its own that runs just after this timer: either way its parse begins at the later mark.
  let began = performance.now();
  const mark = setTimeout(() => (began = performance.now()), 0);
  session.term.write(next.data, () => {
    clearTimeout(mark);
    session.output.parsed(next.data.length, performance.now() - began);
    if (next.counted) written(session, next.data.length);
    writeNext(session);
  });
}

function writeOutput(session: TerminalSession, data: string | Uint8Array): void {
  show(session, data, true);
}

// The session's output stream, open before the program starts so that all its output takes it.
// Without one, output comes as events.
async function openOutputStream(session: TerminalSession): Promise<void> {
  let ended = () => {};
  const streamEnd = new Promise<void>((resolve) => (ended = resolve));
  try {
    await openTerminalStream(session.id, { bytes: (chunk) => writeOutput(session, chunk), end: () => ended() });
    session.streamEnd = streamEnd;
  } catch {
    // events carry the output
  }
}

export function attachTerminal(session: TerminalSession, element: HTMLElement): void {
  session.term.open(element);
  fitSession(session);
}

export function fitSession(session: TerminalSession): void {
  try {
    session.fit.fit();
  } catch {
    // Not laid out yet: the next fit will do.
  }
}

export type SessionStarter = (id: string, cols: number, rows: number) => Promise<Env>;

/** Starts the session's program; on failure the error is written in red and the session ends. */
export async function startTerminalSession(session: TerminalSession, starter: SessionStarter): Promise<Env | null> {
  session.alive = true;
  const { cols, rows } = session.term;
  const started = openOutputStream(session).then(() => starter(session.id, cols, rows));
  // Keys typed while the program starts wait for it instead of reaching a session not there yet.
  session.writes = started.catch(() => {});
  try {
    return await started;
  } catch (err) {
    session.alive = false;
    closeTerminalStream(session.id);
    show(session, `\x1b[31m${errorText(err)}\x1b[0m\r\n`, false);
    session.onExit(-1);
    return null;
  }
}

export function sendTerminalInput(session: TerminalSession, text: string): void {
  if (!session.alive) return;
  session.writes = session.writes.then(() => TermWrite(session.id, text)).catch(() => {});
}

export function disposeTerminalSession(session: TerminalSession): void {
  if (session.alive) TermClose(session.id).catch(() => {});
  session.alive = false;
  clearTimeout(session.ackTimer);
  session.output.clear();
  closeTerminalStream(session.id);
  sessions.delete(session.id);
  session.term.dispose();
}

/** Shows `session` alone among the sessions of one view: only its host shown, only its tab active. */
export function showOnly(group: Map<string, TerminalSession>, session: TerminalSession): void {
  for (const other of group.values()) {
    other.host!.hidden = other !== session;
    other.tab!.classList.toggle('active', other === session);
  }
}

/** Ends the session and takes its tab and host out of the view; the newest one left, if any. */
export function removeSession(group: Map<string, TerminalSession>, session: TerminalSession): TerminalSession | undefined {
  disposeTerminalSession(session);
  session.tab?.remove();
  session.host?.remove();
  group.delete(session.id);
  return [...group.values()].at(-1);
}

export function applyTerminalOptions(): void {
  const options = terminalOptions();
  for (const session of sessions.values()) {
    session.term.options.fontFamily = options.fontFamily;
    session.term.options.fontSize = options.fontSize;
    session.term.options.theme = options.theme;
    fitSession(session);
  }
}

let started = false;

/** Once per page, by whichever view first needs sessions. */
export function setupTerminalSessions(): void {
  if (started) return;
  started = true;
  onEvent('term:data', ({ id, data }) => {
    const session = sessions.get(id);
    if (session) writeOutput(session, data);
  });
  onEvent('term:exit', ({ id, code }) => {
    const session = sessions.get(id);
    if (!session) return;
    session.alive = false;
    // The back end ends the stream before it reports the exit, but the stream may still be on
    // its way: the exit shows after the last output.
    const ended = () => {
      if (!sessions.has(id)) return;
      show(session, `\r\n\x1b[90m[proceso terminado con código ${code}]\x1b[0m\r\n`, false);
      session.onExit(code);
    };
    if (session.streamEnd) void session.streamEnd.then(ended);
    else ended();
  });
  // Sessions of an earlier load of the page have nobody to show them.
  TermCloseAll().catch(() => {});
  on('settings', () => setTimeout(applyTerminalOptions, 0));
}

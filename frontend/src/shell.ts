// The frame around the views: the title bar standing in for the window's own (the window has
// none), the page-wide context-menu rule, and the answer to the back end's close request.

import {
  Quit,
  onEvent,
  windowIsMaximised,
  windowMinimise,
  windowStartDrag,
  windowToggleMaximise,
} from './bridge';
import { codicon, query } from './dom';

export function setupShell(): void {
  setupTitleBar();
  suppressPageContextMenu();
  onEvent('app:close-requested', requestQuit);
}

/** Ends the program. Unsaved documents will be asked about here once documents exist. */
export function requestQuit(): void {
  logFailure(Quit(), 'Quit');
}

function setupTitleBar(): void {
  const bar = query('#titlebar')!;
  // The press that begins a double click must not start a move: the window manager would
  // take the mouse and the page would never see the double click.
  bar.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || e.detail > 1 || insideControl(e.target)) return;
    logFailure(windowStartDrag(), 'window.startDrag');
  });
  bar.addEventListener('dblclick', (e) => {
    if (insideControl(e.target)) return;
    logFailure(windowToggleMaximise(), 'window.toggleMaximise');
  });
  query('#tb-min')!.addEventListener('click', () => logFailure(windowMinimise(), 'window.minimise'));
  query('#tb-max')!.addEventListener('click', () =>
    logFailure(windowToggleMaximise(), 'window.toggleMaximise'),
  );
  query('#tb-close')!.addEventListener('click', requestQuit);
  window.addEventListener('resize', () => void showMaximisedState());
  void showMaximisedState();
}

function insideControl(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('button, input, select, textarea, a') !== null;
}

let maximisedAsk = 0;

/** Shows on #tb-max what a click would do; resizes come in bursts, so only the latest answer counts. */
async function showMaximisedState(): Promise<void> {
  const ask = ++maximisedAsk;
  let maximised = false;
  try {
    maximised = await windowIsMaximised();
  } catch {
    // Without an answer the window counts as not maximised.
  }
  if (ask !== maximisedAsk) return;
  const button = query('#tb-max')!;
  button.replaceChildren(codicon(maximised ? 'chrome-restore' : 'chrome-maximize'));
  button.title = maximised ? 'Restaurar' : 'Maximizar';
}

/** The page keeps its own context menus; the browser's shows only where text is edited or read. */
function suppressPageContextMenu(): void {
  document.addEventListener('contextmenu', (e) => {
    const target = e.target instanceof Element ? e.target : null;
    if (target?.closest('input, textarea, [contenteditable=""], [contenteditable="true"], .monaco-editor, #output')) {
      return;
    }
    e.preventDefault();
  });
}

function logFailure(call: Promise<unknown>, what: string): void {
  call.catch((err: unknown) => console.warn(`${what}:`, err instanceof Error ? err.message : err));
}

// The frame around the views: the title bar standing in for the window's own (the window has
// none), the side-bar views, the drag handles, the page-wide context-menu rule, workbench state
// saving and the quit flow.

import {
  Quit,
  SaveState,
  onEvent,
  windowIsMaximised,
  windowMinimise,
  windowStartDrag,
  windowToggleMaximise,
} from '../platform/bridge';
import { codicon, el } from '../ui/dom';
import { host } from '../ui/hosts';
import { askChoice } from '../ui/modal';
import { baseName, debounce, errorText } from '../base/paths';
import type { State } from '../platform/types';
import { editorArea } from './editorarea';
import { emit, on } from './events';
import { workbench } from './workbench';

export function setupShell(): void {
  setupTitleBar();
  setupViews();
  setupSash('sash-sidebar', (e) => {
    const w = Math.max(160, Math.min(e.clientX - 44, window.innerWidth * 0.6));
    document.documentElement.style.setProperty('--sidebar-w', `${w}px`);
  });
  setupSash('sash-panel', (e) => {
    const h = Math.max(80, Math.min(window.innerHeight - e.clientY - 24, window.innerHeight * 0.8));
    document.documentElement.style.setProperty('--panel-h', `${h}px`);
  });
  suppressPageContextMenu();
  onEvent('app:close-requested', () => void requestQuit());
  window.addEventListener('beforeunload', guardUnload);
  on('active', () => saveStateSoon());
  on('documents', () => saveStateSoon());
}

// ---- side-bar views ------------------------------------------------------------------------

export function showView(name: string): void {
  host('sidebar').classList.remove('collapsed');
  for (const b of document.querySelectorAll<HTMLElement>('#activitybar [data-view]')) {
    b.classList.toggle('active', b.dataset.view === name);
  }
  for (const v of document.querySelectorAll<HTMLElement>('#sidebar > .view')) {
    v.classList.toggle('active', v.id === `view-${name}`);
  }
  emit('view-shown', name);
}

export function toggleView(name: string): void {
  const current = document.querySelector<HTMLElement>('#activitybar [data-view].active')?.dataset.view;
  if (current === name && !host('sidebar').classList.contains('collapsed')) {
    host('sidebar').classList.add('collapsed');
    editorArea.focus();
    return;
  }
  showView(name);
}

function setupViews(): void {
  for (const b of document.querySelectorAll<HTMLElement>('#activitybar [data-view]')) {
    b.addEventListener('click', () => toggleView(b.dataset.view!));
  }
}

function setupSash(id: string, follow: (e: MouseEvent) => void): void {
  const sash = host(id);
  sash.addEventListener('mousedown', (start) => {
    start.preventDefault();
    sash.classList.add('dragging');
    const move = (e: MouseEvent) => follow(e);
    const up = () => {
      sash.classList.remove('dragging');
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
  });
}

// ---- workbench state -----------------------------------------------------------------------

export function stateRecord(): State {
  return {
    folders: [...workbench.folders],
    activeFolder: workbench.folder,
    folder: workbench.folder,
    env: { ...workbench.env },
    openFiles: editorArea.openFiles(),
    active: editorArea.activeFile(),
    recent: [...workbench.recent],
  };
}

export function saveStateNow(): void {
  SaveState(stateRecord()).catch((err) => console.warn('SaveState:', errorText(err)));
}

export const saveStateSoon = debounce(saveStateNow, 500);

// ---- quitting ------------------------------------------------------------------------------

let quitting: Promise<void> | null = null;

/** Asks about unsaved files, saves the workbench state and ends the program. */
export function requestQuit(): Promise<void> {
  // A second request while the first dialog is open queues behind it.
  const previous = quitting ?? Promise.resolve();
  const next = previous.then(quitOnce);
  quitting = next.finally(() => {
    if (quitting === next) quitting = null;
  });
  return next;
}

async function quitOnce(): Promise<void> {
  const modified = editorArea.unsaved();
  if (modified.length) {
    const answer = await askChoice(
      'Salir de talvoro',
      `Hay ${modified.length} archivo(s) sin guardar:\n${modified.map((path) => `• ${baseName(path)}`).join('\n')}`,
      [
        { id: 'save', label: 'Guardar y salir', primary: true },
        { id: 'discard', label: 'Salir sin guardar' },
        { id: 'cancel', label: 'Cancelar' },
      ],
    );
    if (answer === 'save') {
      await editorArea.saveAll();
      if (editorArea.unsaved().length) return;
    } else if (answer !== 'discard') {
      return;
    }
  }
  saveStateNow();
  try {
    await Quit();
  } catch (err) {
    console.warn('Quit:', errorText(err));
    return;
  }
  showClosed();
}

let closed = false;

/** What is left of the page once the program has ended: a plain notice instead of dead views. */
function showClosed(): void {
  closed = true;
  const screen = el('div', { id: 'closed-screen' }, el('h1', null, 'talvoro se ha cerrado'), el('p', null, 'Ya puedes cerrar esta ventana.'));
  document.body.append(screen);
  document.body.classList.add('closed');
  document.title = 'talvoro';
}

// Leaving or reloading the page (a browser's Ctrl+W, its close button, F5 outside the
// workbench's keys) would drop unsaved edits: the browser asks first while any file is modified.
function guardUnload(e: BeforeUnloadEvent): void {
  if (closed) return;
  saveStateNow();
  if (!editorArea.unsaved().length) return;
  e.preventDefault();
  e.returnValue = '';
}

// ---- title bar -----------------------------------------------------------------------------

function setupTitleBar(): void {
  const bar = host('titlebar');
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
  host('tb-min').addEventListener('click', () => logFailure(windowMinimise(), 'window.minimise'));
  host('tb-max').addEventListener('click', () => logFailure(windowToggleMaximise(), 'window.toggleMaximise'));
  host('tb-close').addEventListener('click', () => void requestQuit());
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
  const button = host('tb-max');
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

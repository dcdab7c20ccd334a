// The workbench's session: the state saved between runs (projects, environment, open files)
// and the way out: asking about unsaved files, saving the state, ending the program, and the
// browser's own guard against leaving the page with unsaved edits.

import { Quit, SaveState } from '../platform/bridge';
import { CONNECTION_LOST } from '../platform/transport';
import { el } from '../ui/dom';
import { askChoice } from '../ui/modal';
import { baseName, debounce, errorText } from '../base/paths';
import type { State } from '../platform/types';
import { editorArea } from './editorarea';
import { workbench } from './workbench';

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
    // The program may end before its answer leaves: a connection lost after asking to quit is
    // the quit done.
    if (errorText(err) !== CONNECTION_LOST) {
      console.warn('Quit:', errorText(err));
      return;
    }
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
export function guardUnload(e: BeforeUnloadEvent): void {
  if (closed) return;
  saveStateNow();
  if (!editorArea.unsaved().length) return;
  e.preventDefault();
  e.returnValue = '';
}

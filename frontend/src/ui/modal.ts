// The single modal dialog and the two dialogs built on it. Dialogs queue: one opens only after
// the previous one has closed, whatever its result.

import { el } from './dom';
import { host } from './hosts';

export type CloseDialog<T> = (value?: T) => void;

let queue: Promise<unknown> = Promise.resolve();

/** Shows the dialog made by `build`; resolves with the value it closes with (undefined when dismissed). */
export function showModal<T>(build: (close: CloseDialog<T>) => HTMLElement): Promise<T | undefined> {
  const turn = queue.then(() => openDialog(build));
  queue = turn.catch(() => undefined);
  return turn;
}

function openDialog<T>(build: (close: CloseDialog<T>) => HTMLElement): Promise<T | undefined> {
  return new Promise((resolve) => {
    const modal = host('modal');
    const previousFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    let closed = false;
    const close: CloseDialog<T> = (value) => {
      if (closed) return;
      closed = true;
      modal.removeEventListener('mousedown', onBackdrop);
      modal.hidden = true;
      modal.replaceChildren();
      previousFocus?.focus();
      resolve(value);
    };
    const dialog = build(close);
    dialog.classList.add('tv-dialog');
    dialog.addEventListener('keydown', (e) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      close();
    });
    const onBackdrop = (e: MouseEvent) => {
      if (e.target === modal) close();
    };
    modal.addEventListener('mousedown', onBackdrop);
    modal.replaceChildren(dialog);
    modal.hidden = false;
    const first = dialog.querySelector<HTMLElement>('input') ?? dialog.querySelector<HTMLElement>('button.primary');
    first?.focus();
  });
}

export interface PromptOptions {
  placeholder?: string;
  select?: [number, number];
}

/** Asks for one line of text; resolves with it (possibly empty), or undefined when cancelled. */
export function promptText(title: string, initial = '', options: PromptOptions = {}): Promise<string | undefined> {
  return showModal<string>((close) => {
    const input = el('input', { type: 'text', spellcheck: 'false', placeholder: options.placeholder ?? null });
    input.value = initial;
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault();
        close(input.value);
      }
    });
    queueMicrotask(() => {
      const [start, end] = options.select ?? [0, input.value.length];
      input.setSelectionRange(start, end);
    });
    return el(
      'div',
      null,
      el('h3', null, title),
      input,
      el(
        'div',
        { class: 'tv-dialog-buttons' },
        el('button', { onclick: () => close() }, 'Cancelar'),
        el('button', { class: 'primary', onclick: () => close(input.value) }, 'Aceptar'),
      ),
    );
  });
}

export interface ChoiceButton {
  id: string;
  label: string;
  primary?: boolean;
}

const DEFAULT_BUTTONS: ChoiceButton[] = [
  { id: 'ok', label: 'Aceptar', primary: true },
  { id: 'cancel', label: 'Cancelar' },
];

/** Asks the user to pick one button; resolves with its id, or undefined when dismissed. */
export function askChoice(title: string, message?: string, buttons: ChoiceButton[] = DEFAULT_BUTTONS): Promise<string | undefined> {
  return showModal<string>((close) =>
    el(
      'div',
      null,
      el('h3', null, title),
      message ? el('p', { class: 'tv-dialog-message' }, message) : null,
      el(
        'div',
        { class: 'tv-dialog-buttons' },
        buttons.map((b) => el('button', { class: b.primary ? 'primary' : null, onclick: () => close(b.id) }, b.label)),
      ),
    ),
  );
}

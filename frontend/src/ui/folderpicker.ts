// The page's own choosers of a folder, a file to open and a file to save as, for when there is
// no native dialog (a browser tab): one folder at a time, over the back end's folder listing.

import { JoinPath, ListDir } from '../platform/bridge';
import { codicon, el } from './dom';
import { fileIcon } from './fileicon';
import { showModal } from './modal';
import { dirName, errorText } from '../base/paths';
import type { Entry } from '../platform/types';

type Kind = 'folder' | 'file' | 'save';

const TITLES: Record<Kind, [icon: string, title: string, button: string]> = {
  folder: ['folder-opened', 'Abrir carpeta', 'Abrir'],
  file: ['go-to-file', 'Abrir archivo', 'Abrir'],
  save: ['save-as', 'Guardar como', 'Guardar'],
};

// What the back end answers for a dialog when it has no window to show one in.
const NO_NATIVE_DIALOG = /no (native dialog|window)/i;

/** The native dialog's choice; where there is none, the page's own chooser's. */
export async function nativeOrOwn(native: () => Promise<string>, own: () => Promise<string | undefined>): Promise<string | undefined> {
  try {
    return (await native()) || undefined;
  } catch (err) {
    if (!NO_NATIVE_DIALOG.test(errorText(err))) throw err;
    return own();
  }
}

export function pickFolder(initial: string): Promise<string | undefined> {
  return pickPath('folder', initial);
}

export function pickFile(initial: string): Promise<string | undefined> {
  return pickPath('file', initial);
}

export function pickSaveTarget(folder: string, name: string): Promise<string | undefined> {
  return pickPath('save', folder, name);
}

function pickPath(kind: Kind, initial: string, suggested = ''): Promise<string | undefined> {
  return showModal<string>((close) => {
    let current = '';
    let entries: Entry[] = [];
    let chosenFile = '';
    let turn = 0;
    // A second press of "Guardar" on an existing name replaces it; any change of name asks again.
    let replaceConfirmed = '';
    const input = el('input', { type: 'text', class: 'picker-path', spellcheck: 'false' });
    const list = el('div', { class: 'picker-tree tree', tabindex: '0' });
    const message = el('div', { class: 'picker-msg muted' });
    const nameInput = el('input', { type: 'text', class: 'picker-name', spellcheck: 'false', placeholder: 'nombre del archivo' });
    nameInput.value = suggested;
    const [icon, title, action] = TITLES[kind];

    const markChosen = () => {
      for (const row of list.querySelectorAll<HTMLElement>('.row')) row.classList.toggle('selected', row.title === chosenFile);
    };

    const show = async (folder: string) => {
      const mine = ++turn;
      let listed: Entry[];
      try {
        listed = (await ListDir(folder)) ?? [];
      } catch (err) {
        if (mine === turn) message.textContent = `No se pudo leer ${folder}: ${errorText(err)}`;
        return;
      }
      if (mine !== turn) return;
      current = folder;
      entries = listed;
      chosenFile = '';
      input.value = folder;
      message.textContent = '';
      const up = dirName(folder);
      const rows: HTMLElement[] = [];
      if (up !== folder) {
        rows.push(el('div', { class: 'row', title: up, onclick: () => void show(up) }, codicon('arrow-up'), el('span', { class: 'row-name' }, '..')));
      }
      for (const entry of listed) {
        if (entry.isDir) {
          rows.push(el('div', { class: 'row', title: entry.path, onclick: () => void show(entry.path) }, fileIcon(entry.name, true), el('span', { class: 'row-name' }, entry.name)));
        } else if (kind !== 'folder') {
          rows.push(el('div', {
            class: 'row', title: entry.path,
            onclick: () => {
              chosenFile = entry.path;
              if (kind === 'save') nameInput.value = entry.name;
              markChosen();
            },
            ondblclick: () => void accept(),
          }, fileIcon(entry.name), el('span', { class: 'row-name' }, entry.name)));
        }
      }
      list.replaceChildren(...rows);
    };

    const accept = async () => {
      if (kind === 'folder') {
        close(current || undefined);
      } else if (kind === 'file') {
        if (chosenFile) close(chosenFile);
        else message.textContent = 'Elige un archivo.';
      } else {
        const name = nameInput.value.trim();
        if (!name || !current) {
          message.textContent = 'Escribe un nombre de archivo.';
          return;
        }
        const existing = entries.find((e) => e.name === name);
        if (existing?.isDir) {
          message.textContent = `${name} es una carpeta.`;
          return;
        }
        if (existing && replaceConfirmed !== name) {
          replaceConfirmed = name;
          message.textContent = `${name} ya existe. Pulsa ${action} otra vez para reemplazarlo.`;
          return;
        }
        try {
          close(await JoinPath(current, name));
        } catch (err) {
          message.textContent = errorText(err);
        }
      }
    };

    input.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      void show(input.value.trim() || '/');
    });
    nameInput.addEventListener('input', () => {
      replaceConfirmed = '';
    });
    nameInput.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      void accept();
    });
    void show(initial || '/');
    if (kind === 'save') {
      queueMicrotask(() => {
        nameInput.focus();
        const dot = suggested.lastIndexOf('.');
        nameInput.setSelectionRange(0, dot > 0 ? dot : suggested.length);
      });
    }
    return el(
      'div',
      { class: 'dialog picker' },
      el('h3', null, codicon(icon), ` ${title}`),
      el('div', { class: 'picker-bar' }, input),
      list,
      kind === 'save' ? el('div', { class: 'picker-bar' }, nameInput) : null,
      message,
      el(
        'div',
        { class: 'tv-dialog-buttons' },
        el('button', { onclick: () => close() }, 'Cancelar'),
        el('button', { class: 'primary', onclick: () => void accept() }, action),
      ),
    );
  });
}

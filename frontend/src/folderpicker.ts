// The page's own folder chooser, for when there is no native dialog (a browser tab): one
// folder's sub-folders at a time, over the back end's folder listing.

import { ListDir } from './bridge';
import { codicon, el } from './dom';
import { fileIcon } from './fileicon';
import { showModal } from './modal';
import { dirName, errorText } from './paths';
import type { Entry } from './types';

export function pickFolder(initial: string): Promise<string | undefined> {
  return showModal<string>((close) => {
    let current = '';
    let turn = 0;
    const input = el('input', { type: 'text', class: 'picker-path', spellcheck: 'false' });
    const list = el('div', { class: 'picker-tree tree', tabindex: '0' });
    const message = el('div', { class: 'picker-msg muted' });

    const show = async (folder: string) => {
      const mine = ++turn;
      let entries: Entry[];
      try {
        entries = ((await ListDir(folder)) ?? []).filter((e) => e.isDir);
      } catch (err) {
        if (mine === turn) message.textContent = `No se pudo leer ${folder}: ${errorText(err)}`;
        return;
      }
      if (mine !== turn) return;
      current = folder;
      input.value = folder;
      message.textContent = '';
      const up = dirName(folder);
      const rows: HTMLElement[] = [];
      if (up !== folder) {
        rows.push(el('div', { class: 'row', title: up, onclick: () => void show(up) }, codicon('arrow-up'), el('span', { class: 'row-name' }, '..')));
      }
      for (const entry of entries) {
        rows.push(el('div', { class: 'row', title: entry.path, onclick: () => void show(entry.path) }, fileIcon(entry.name, true), el('span', { class: 'row-name' }, entry.name)));
      }
      list.replaceChildren(...rows);
    };

    input.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      void show(input.value.trim() || '/');
    });
    void show(initial || '/');
    return el(
      'div',
      { class: 'dialog picker' },
      el('h3', null, codicon('folder-opened'), ' Abrir carpeta'),
      el('div', { class: 'picker-bar' }, input),
      list,
      message,
      el(
        'div',
        { class: 'tv-dialog-buttons' },
        el('button', { onclick: () => close() }, 'Cancelar'),
        el('button', { class: 'primary', onclick: () => close(current || undefined) }, 'Abrir'),
      ),
    );
  });
}

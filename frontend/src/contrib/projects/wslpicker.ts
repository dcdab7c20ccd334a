// The folder chooser for WSL distributions: a tree of one distribution's folders, listed through
// its Windows share, starting at the user's home folder.

import { CreateDir, ListDir, WSLHome } from '../../platform/bridge';
import { codicon, el } from '../../ui/dom';
import { fileIcon } from '../../ui/fileicon';
import { linuxJoin, linuxOfShare, linuxParent, linuxTrim, sharePath } from '../../base/linuxpaths';
import { showModal } from '../../ui/modal';
import { errorText } from '../../base/paths';

export interface WslChoice {
  distro: string;
  path: string;
}

interface Sub {
  name: string;
  path: string;
}

interface Listing {
  done: boolean;
  subs: Sub[];
  promise: Promise<Sub[]>;
}

function iconButton(icon: string, title: string, onclick: () => void): HTMLButtonElement {
  return el('button', { class: 'picker-btn', title, onclick }, codicon(icon));
}

export function wslFolderPicker(distros: string[], initial: string): Promise<WslChoice | undefined> {
  return showModal<WslChoice>((close) => {
    let distro = initial;
    let home = '/';
    let selected = '/';
    let showHidden = false;
    let cache = new Map<string, Listing>();
    let expanded = new Set<string>(['/']);
    let generation = 0;
    let navigation = 0;
    let focused = false;
    let visible: string[] = [];

    const select = el('select', { class: 'picker-distro' }, distros.map((d) => el('option', { value: d, selected: d === initial }, d)));
    const input = el('input', { type: 'text', class: 'picker-path', spellcheck: 'false', placeholder: '/home/usuario/proyecto' });
    const eye = iconButton('eye', 'Mostrar carpetas ocultas', () => {
      setHidden(!showHidden);
      render();
    });
    const newInput = el('input', { type: 'text', spellcheck: 'false', placeholder: 'nombre de la nueva carpeta' });
    const newRow = el('div', { class: 'picker-new', hidden: true }, codicon('new-folder'), newInput);
    const tree = el('div', { class: 'picker-tree tree', tabindex: '0' });
    const message = el('div', { class: 'picker-msg muted' });

    const setMessage = (text: string) => {
      message.textContent = text;
    };
    const setHidden = (on: boolean) => {
      showHidden = on;
      eye.classList.toggle('on', on);
    };

    function list(path: string, fresh = false): Promise<Sub[]> {
      const known = cache.get(path);
      if (known && !fresh) return known.promise;
      const mine = generation;
      const target = cache;
      const listing: Listing = { done: false, subs: [], promise: Promise.resolve([]) };
      listing.promise = ListDir(sharePath(distro, path)).then(
        (entries) => (entries ?? []).filter((e) => e.isDir).map((e) => ({ name: e.name, path: linuxJoin(path, e.name) })),
        (err) => {
          if (mine === generation) setMessage(`No se pudo leer ${path}: ${errorText(err)}`);
          return [] as Sub[];
        },
      ).then((subs) => {
        // A listing of a distribution left behind never enters the new one's cache.
        if (mine === generation && target.get(path) === listing) {
          listing.done = true;
          listing.subs = subs;
        }
        return subs;
      });
      cache.set(path, listing);
      return listing.promise;
    }

    function rowOf(path: string, name: string, depth: number): HTMLElement {
      const listing = cache.get(path);
      const open = expanded.has(path);
      const twisty = el(
        'span',
        { class: 'twisty' },
        listing && !listing.done ? codicon('loading codicon-modifier-spin') : codicon(open ? 'chevron-down' : 'chevron-right'),
      );
      twisty.addEventListener('click', (e) => {
        e.stopPropagation();
        void toggle(path);
      });
      const row = el(
        'div',
        { class: path === selected ? 'row selected' : 'row', title: path, style: `padding-left:${6 + 16 * depth}px`, dataset: { path } },
        twisty,
        path === home ? el('span', { class: 'ficon dir' }, codicon('home')) : fileIcon(name, true, open),
        el('span', { class: 'row-name' }, name),
      );
      row.addEventListener('click', () => choose(path));
      row.addEventListener('dblclick', () => void toggle(path));
      return row;
    }

    function render(scroll = false): void {
      const rows: HTMLElement[] = [];
      visible = [];
      const walk = (path: string, depth: number) => {
        for (const sub of cache.get(path)?.subs ?? []) {
          if (!showHidden && sub.name.startsWith('.')) continue;
          visible.push(sub.path);
          rows.push(rowOf(sub.path, sub.name, depth));
          if (expanded.has(sub.path)) walk(sub.path, depth + 1);
        }
      };
      visible.push('/');
      rows.push(rowOf('/', '/', 0));
      if (expanded.has('/')) walk('/', 1);
      const top = tree.scrollTop;
      tree.replaceChildren(...rows);
      tree.scrollTop = top;
      if (scroll) tree.querySelector('.row.selected')?.scrollIntoView({ block: 'center' });
    }

    function choose(path: string): void {
      selected = path;
      input.value = path;
      setMessage(sharePath(distro, path));
      render();
    }

    async function toggle(path: string): Promise<void> {
      if (expanded.has(path)) {
        expanded.delete(path);
        render();
        return;
      }
      expanded.add(path);
      const pending = list(path);
      render();
      await pending;
      render();
    }

    async function navigate(target: string): Promise<void> {
      const mine = ++navigation;
      const wanted = linuxTrim(target);
      await list('/');
      if (mine !== navigation) return;
      let reached = '/';
      let found = true;
      for (const part of wanted.split('/').filter(Boolean)) {
        expanded.add(reached);
        const subs = await list(reached);
        if (mine !== navigation) return;
        if (!subs.some((s) => s.name === part)) {
          setMessage(`No existe: ${linuxJoin(reached, part)}`);
          found = false;
          break;
        }
        reached = linuxJoin(reached, part);
        if (part.startsWith('.')) setHidden(true);
      }
      selected = reached;
      input.value = reached;
      if (found) setMessage(sharePath(distro, reached));
      render(true);
    }

    async function switchDistro(name: string): Promise<void> {
      distro = name;
      const mine = ++generation;
      cache = new Map();
      expanded = new Set(['/']);
      setMessage('Cargando…');
      let found = '/';
      try {
        found = linuxOfShare(await WSLHome(name));
      } catch {
        found = '/';
      }
      if (mine !== generation) return;
      home = found;
      await navigate(home);
      if (!focused) {
        focused = true;
        tree.focus();
      }
    }

    const done = () => close({ distro, path: selected });

    tree.addEventListener('keydown', (e) => {
      const at = visible.indexOf(selected);
      const move = (i: number) => {
        choose(visible[Math.max(0, Math.min(i, visible.length - 1))]!);
        tree.querySelector('.row.selected')?.scrollIntoView({ block: 'nearest' });
      };
      if (e.key === 'ArrowDown') move(at + 1);
      else if (e.key === 'ArrowUp') move(at - 1);
      else if (e.key === 'ArrowRight') {
        if (!expanded.has(selected)) void toggle(selected);
      } else if (e.key === 'ArrowLeft') {
        if (expanded.has(selected) && selected !== '/') void toggle(selected);
        else choose(linuxParent(selected));
      } else if (e.key === 'Enter') done();
      else return;
      e.preventDefault();
    });
    input.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      void navigate(input.value.trim() || '/');
    });
    newInput.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.key === 'Escape') {
        e.preventDefault();
        newRow.hidden = true;
        tree.focus();
        return;
      }
      const name = newInput.value.trim();
      if (e.key !== 'Enter' || !name) return;
      e.preventDefault();
      const parent = selected;
      const path = linuxJoin(parent, name);
      CreateDir(sharePath(distro, path)).then(
        async () => {
          newRow.hidden = true;
          await list(parent, true);
          await navigate(path);
          tree.focus();
        },
        (err) => setMessage(errorText(err)),
      );
    });
    select.addEventListener('change', () => void switchDistro(select.value));

    const dialog = el(
      'div',
      { class: 'dialog picker' },
      el('h3', null, codicon('terminal-linux'), ' Abrir carpeta de WSL'),
      el(
        'div',
        { class: 'picker-bar' },
        select,
        input,
        iconButton('arrow-up', 'Carpeta superior', () => void navigate(linuxParent(selected))),
        iconButton('home', 'Inicio (~)', () => void navigate(home)),
        iconButton('root-folder', 'Raíz (/)', () => void navigate('/')),
        eye,
        iconButton('new-folder', 'Nueva carpeta dentro de la seleccionada', () => {
          newRow.hidden = false;
          newInput.value = '';
          newInput.placeholder = `nueva carpeta en ${selected}`;
          newInput.focus();
        }),
        iconButton('refresh', 'Refrescar', () => {
          void list(selected, true).then(() => render());
          render();
        }),
      ),
      newRow,
      tree,
      message,
      el(
        'div',
        { class: 'tv-dialog-buttons' },
        el('button', { onclick: () => close() }, 'Cancelar'),
        el('button', { class: 'primary', onclick: done }, 'Abrir'),
      ),
    );
    render();
    void switchDistro(initial);
    return dialog;
  });
}

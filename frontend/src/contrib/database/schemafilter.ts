// The popup under a connection's count button that chooses which of its schemas the tree shows.

import { errorText } from '../../base/paths';
import { DBSchemas } from '../../platform/bridge';
import type { Conn } from '../../platform/types';
import { el } from '../../ui/dom';
import { notify } from '../../ui/notify';
import { renderDbTree, setConnectionView } from './tree';
import { db, schemaVisible, treeKey } from './state';

/** Schemas past this many get a filter box. */
const FILTER_FROM = 12;
const EDGE_PX = 4;

export async function chooseSchemas(conn: Conn, anchor: HTMLElement): Promise<void> {
  let names: string[];
  try {
    const schemas = await DBSchemas(conn.id);
    names = schemas.names ?? [];
    db.treeCache.set(treeKey('c', conn.id), schemas);
  } catch (err) {
    notify(`No se pudo leer ${conn.name}:\n${errorText(err)}`, 'error');
    return;
  }
  db.connectedIds.add(conn.id);
  const chosen = new Set(names.filter((s) => schemaVisible(conn, s)));
  const boxes = new Map<string, HTMLInputElement>();
  const labels = new Map<string, HTMLElement>();
  const master = el('input', { type: 'checkbox' });
  const filter = names.length > FILTER_FROM ? el('input', { type: 'text', class: 'db-schema-filter', placeholder: 'Filtrar…', spellcheck: 'false' }) : null;

  const syncMaster = () => {
    master.checked = chosen.size === names.length;
    master.indeterminate = chosen.size > 0 && chosen.size < names.length;
  };
  const list = names.map((name) => {
    const box = el('input', { type: 'checkbox' });
    box.checked = chosen.has(name);
    box.addEventListener('change', () => {
      if (box.checked) chosen.add(name);
      else chosen.delete(name);
      syncMaster();
    });
    boxes.set(name, box);
    const label = el('label', { class: 'db-schema' }, box, name);
    labels.set(name, label);
    return label;
  });
  master.addEventListener('change', () => {
    for (const name of names) {
      if (labels.get(name)!.hidden) continue;
      if (master.checked) chosen.add(name);
      else chosen.delete(name);
      boxes.get(name)!.checked = master.checked;
    }
    syncMaster();
  });
  filter?.addEventListener('input', () => {
    const text = filter.value.toLowerCase();
    for (const name of names) labels.get(name)!.hidden = !name.toLowerCase().includes(text);
  });
  syncMaster();

  const popup = el('div', { class: 'db-popup' }, filter, el('label', { class: 'db-schema db-schema-all' }, master, 'Todos los esquemas'), el('div', { class: 'db-schema-list' }, list));
  document.body.append(popup);
  const at = anchor.getBoundingClientRect();
  const size = popup.getBoundingClientRect();
  const below = at.bottom + size.height + EDGE_PX <= window.innerHeight;
  const top = below ? at.bottom + 2 : at.top - size.height - 2;
  popup.style.top = `${Math.max(EDGE_PX, Math.min(top, window.innerHeight - size.height - EDGE_PX))}px`;
  popup.style.left = `${Math.max(EDGE_PX, Math.min(at.left, window.innerWidth - size.width - EDGE_PX))}px`;
  (filter ?? master).focus();

  await new Promise<void>((resolve) => {
    const onPress = (e: MouseEvent) => {
      if (!popup.contains(e.target as Node)) finish();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      finish();
    };
    function finish(): void {
      document.removeEventListener('mousedown', onPress, true);
      document.removeEventListener('keydown', onKey, true);
      popup.remove();
      resolve();
    }
    document.addEventListener('mousedown', onPress, true);
    document.addEventListener('keydown', onKey, true);
  });

  if (!chosen.size) {
    notify('Debe quedar al menos un esquema visible.');
    renderDbTree();
    return;
  }
  const filterList = chosen.size === names.length ? [] : names.filter((s) => chosen.has(s));
  const stored = conn.schemas ?? [];
  if (filterList.join('\0') === stored.join('\0') && filterList.length === stored.length) {
    renderDbTree();
    return;
  }
  db.expandedKeys.add(treeKey('c', conn.id));
  await setConnectionView(conn, conn.group ?? '', filterList);
}

// The connection tree: groups, connections, and the catalogue below them loaded one level at a
// time when a node is first unfolded, each level cached until a refresh.

import { errorText } from '../../base/paths';
import { DBColumns, DBConnect, DBConnections, DBDeleteConnection, DBDisconnect, DBSchemas, DBSetConnectionView, DBTables } from '../../platform/bridge';
import type { Column, Conn, Schemas, Table } from '../../platform/types';
import { contextMenu } from '../../ui/contextmenu';
import { codicon, el } from '../../ui/dom';
import { host } from '../../ui/hosts';
import { askChoice } from '../../ui/modal';
import { notify, statusMessage } from '../../ui/notify';
import { quickPick } from '../../ui/quickpick';
import {
  connectionAddress, connectionById, db, driverInfo, keyParts, loadsDone, schemaVisible, selectedConnectionId, treeKey,
  treeActions, whenLoadsDone,
} from './state';
import type { TreeChildren } from './state';

interface NodeRow {
  key: string;
  level: number;
  icon: string;
  label: string;
  detail?: string;
  classes?: string[];
  expandable: boolean;
  extra?: HTMLElement | null;
}

const tree = () => host('db-tree');

export async function reloadConnections(): Promise<void> {
  try {
    db.connectionList = (await DBConnections()) ?? [];
  } catch (err) {
    notify(`Conexiones:\n${errorText(err)}`, 'error');
  }
  renderDbTree();
}

function isExpanded(key: string): boolean {
  return keyParts(key)[0] === 'g' ? !db.collapsedGroups.has(key) : db.expandedKeys.has(key);
}

function rowElement(node: NodeRow): HTMLElement {
  const classes = ['row', 'db-row', ...(node.classes ?? [])];
  if (node.key === db.selectedKey) classes.push('selected');
  const twisty = el('span', { class: 'twisty' }, node.expandable ? codicon(isExpanded(node.key) ? 'chevron-down' : 'chevron-right') : null);
  const row = el(
    'div',
    { class: classes.join(' '), style: `padding-left:${6 + 14 * node.level}px`, dataset: { key: node.key } },
    twisty,
    codicon(node.icon),
    el('span', { class: 'row-name' }, node.label),
    node.extra ?? null,
    node.detail ? el('span', { class: 'row-detail muted' }, node.detail) : null,
  );
  row.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    selectKey(node.key);
    if (node.expandable && twisty.contains(e.target as Node)) toggleNode(node.key);
  });
  row.addEventListener('dblclick', (e) => {
    if (twisty.contains(e.target as Node)) return;
    treeActions.activate(node.key);
  });
  row.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    selectKey(node.key);
    contextMenu(e.clientX, e.clientY, treeActions.menu(node.key));
  });
  return row;
}

export function selectKey(key: string): void {
  db.selectedKey = key;
  for (const row of tree().querySelectorAll<HTMLElement>('.db-row')) row.classList.toggle('selected', row.dataset.key === key);
  tree().focus({ preventScroll: true });
}

/** A level below `key`: its cached children, its error, or a loading row that starts the load. */
function lazyChildren<T extends TreeChildren>(
  key: string,
  level: number,
  load: () => Promise<T>,
  rows: (children: T) => HTMLElement[],
  loaded?: (children: T) => void,
): HTMLElement[] {
  const indent = `padding-left:${6 + 14 * level + 16}px`;
  const cached = db.treeCache.get(key) as T | undefined;
  if (cached) {
    const list = rows(cached);
    return list.length ? list : [el('div', { class: 'row db-empty muted', style: indent }, '(vacío)')];
  }
  const error = db.treeErrors.get(key);
  if (error !== undefined) {
    const row = el('div', { class: 'row db-error', style: indent, title: error }, codicon('error'), el('span', { class: 'row-name' }, error));
    row.addEventListener('click', () => {
      db.treeErrors.delete(key);
      renderDbTree();
    });
    return [row];
  }
  if (!db.loadingKeys.has(key)) {
    db.loadingKeys.add(key);
    load().then(
      (children) => {
        db.treeCache.set(key, children);
        loaded?.(children);
      },
      (err) => db.treeErrors.set(key, errorText(err)),
    ).finally(() => {
      db.loadingKeys.delete(key);
      renderDbTree();
      loadsDone();
    });
  }
  return [el('div', { class: 'row db-loading muted', style: indent }, codicon('loading'), el('span', null, 'Cargando…'))];
}

function countButton(conn: Conn): HTMLElement | null {
  const cached = db.treeCache.get(treeKey('c', conn.id)) as Schemas | undefined;
  let text = '';
  if (cached) {
    const names = cached.names ?? [];
    text = `${names.filter((s) => schemaVisible(conn, s)).length} de ${names.length}`;
  } else if (conn.schemas?.length) {
    text = `${conn.schemas.length} esq.`;
  }
  if (!text) return null;
  const button = el('button', { class: 'db-count', title: 'Elegir los esquemas que se muestran' }, text);
  button.addEventListener('mousedown', (e) => e.stopPropagation());
  button.addEventListener('click', (e) => {
    e.stopPropagation();
    treeActions.chooseSchemas(conn, button);
  });
  return button;
}

function columnRows(id: string, schema: string, table: string, level: number): HTMLElement[] {
  const key = treeKey('t', id, schema, table);
  return lazyChildren(key, level - 1, async () => (await DBColumns(id, schema, table)) ?? [], (columns: Column[]) =>
    columns.map((c) =>
      rowElement({
        key: treeKey('col', id, schema, table, c.name),
        level,
        icon: c.key === 'PRI' ? 'key' : 'symbol-field',
        label: c.name,
        detail: c.nullable ? c.type : `${c.type} · not null`,
        classes: c.key === 'PRI' ? ['db-pk'] : [],
        expandable: false,
      }),
    ),
  );
}

function tableRows(id: string, schema: string, level: number): HTMLElement[] {
  const key = treeKey('s', id, schema);
  return lazyChildren(key, level - 1, async () => (await DBTables(id, schema)) ?? [], (tables: Table[]) =>
    tables.flatMap((t) => {
      const tkey = treeKey('t', id, schema, t.name);
      const view = t.kind === 'view';
      const row = rowElement({ key: tkey, level, icon: view ? 'eye' : 'table', label: t.name, detail: view ? 'vista' : undefined, expandable: true });
      return isExpanded(tkey) ? [row, ...columnRows(id, schema, t.name, level + 1)] : [row];
    }),
  );
}

function schemaRows(conn: Conn, level: number): HTMLElement[] {
  const key = treeKey('c', conn.id);
  const loaded = (schemas: Schemas) => {
    db.connectedIds.add(conn.id);
    const names = schemas.names ?? [];
    const auto = conn.driver === 'sqlite' && names.length === 1 ? names[0] : schemaVisible(conn, schemas.current) ? schemas.current : '';
    if (auto && names.includes(auto)) db.expandedKeys.add(treeKey('s', conn.id, auto));
  };
  return lazyChildren(key, level - 1, () => DBSchemas(conn.id), (schemas: Schemas) =>
    (schemas.names ?? []).filter((s) => schemaVisible(conn, s)).flatMap((s) => {
      const skey = treeKey('s', conn.id, s);
      const row = rowElement({ key: skey, level, icon: 'symbol-namespace', label: s, detail: s === schemas.current ? 'actual' : undefined, expandable: true });
      return isExpanded(skey) ? [row, ...tableRows(conn.id, s, level + 1)] : [row];
    }), loaded);
}

function connectionRows(conn: Conn, level: number): HTMLElement[] {
  const key = treeKey('c', conn.id);
  const row = rowElement({
    key,
    level,
    icon: driverInfo[conn.driver]?.icon ?? 'database',
    label: conn.name,
    detail: connectionAddress(conn),
    classes: db.connectedIds.has(conn.id) ? ['db-on'] : [],
    expandable: true,
    extra: countButton(conn),
  });
  return isExpanded(key) ? [row, ...schemaRows(conn, level + 1)] : [row];
}

function emptyState(): HTMLElement {
  return el(
    'div',
    { class: 'tree-empty db-empty-state' },
    el('p', null, 'No hay conexiones.'),
    el('button', { class: 'primary', onclick: () => treeActions.newConnection() }, codicon('add'), ' Nueva conexión'),
    el('p', { class: 'muted small' }, 'MySQL / MariaDB, PostgreSQL, SQLite y SQL Server. Las bases de datos de WSL 2 se alcanzan en localhost.'),
  );
}

export function renderDbTree(): void {
  const list = db.connectionList;
  if (!list.length) {
    tree().replaceChildren(emptyState());
    return;
  }
  const groups = [...new Set(list.map((c) => c.group ?? '').filter(Boolean))].sort((a, b) => a.localeCompare(b));
  const rows: HTMLElement[] = [];
  for (const group of groups) {
    const key = treeKey('g', group);
    const members = list.filter((c) => c.group === group);
    const open = isExpanded(key);
    rows.push(rowElement({ key, level: 0, icon: open ? 'folder-opened' : 'folder', label: group, detail: String(members.length), classes: ['db-group'], expandable: true }));
    if (open) for (const conn of members) rows.push(...connectionRows(conn, 1));
  }
  for (const conn of list.filter((c) => !c.group)) rows.push(...connectionRows(conn, 0));
  const scroll = tree().scrollTop;
  tree().replaceChildren(...rows);
  tree().scrollTop = scroll;
}

export function toggleNode(key: string): void {
  if (keyParts(key)[0] === 'g') {
    if (db.collapsedGroups.has(key)) db.collapsedGroups.delete(key);
    else db.collapsedGroups.add(key);
  } else if (db.expandedKeys.has(key)) {
    db.expandedKeys.delete(key);
  } else {
    db.expandedKeys.add(key);
  }
  renderDbTree();
}

/** Forgets the loaded levels at and below `key` ("" for all, with the connection list), then waits for the reloads. */
export async function refreshNode(key: string): Promise<void> {
  if (!key) {
    db.treeCache.clear();
    db.treeErrors.clear();
    await reloadConnections();
  } else {
    const parts = keyParts(key);
    const below = (k: string) => {
      const p = keyParts(k);
      return p[1] === parts[1] && p.length >= parts.length && parts.slice(1).every((part, i) => p[i + 1] === part);
    };
    for (const map of [db.treeCache, db.treeErrors]) for (const k of [...map.keys()]) if (below(k)) map.delete(k);
    renderDbTree();
  }
  await whenLoadsDone();
}

export async function connectTo(id = selectedConnectionId()): Promise<void> {
  const conn = connectionById(id);
  if (!conn) return;
  statusMessage(`Conectando a ${conn.name}…`, 0);
  try {
    await DBConnect(id);
    db.connectedIds.add(id);
    db.expandedKeys.add(treeKey('c', id));
    statusMessage(`Conectado a ${conn.name}`);
  } catch (err) {
    statusMessage('');
    notify(`No se pudo conectar a ${conn.name}:\n${errorText(err)}`, 'error');
  }
  renderDbTree();
}

export async function disconnectFrom(id = selectedConnectionId()): Promise<void> {
  const ids = id ? [id] : [...db.connectedIds];
  for (const one of ids) {
    try {
      await DBDisconnect(one);
    } catch (err) {
      notify(errorText(err), 'error');
    }
    db.connectedIds.delete(one);
  }
  db.treeCache.clear();
  db.treeErrors.clear();
  renderDbTree();
}

export async function deleteConnection(id: string): Promise<void> {
  const conn = connectionById(id);
  if (!conn) return;
  const answer = await askChoice('Eliminar conexión', `¿Eliminar "${conn.name}"? La consola .sql se conserva.`, [
    { id: 'del', label: 'Eliminar', primary: true },
    { id: 'cancel', label: 'Cancelar' },
  ]);
  if (answer !== 'del') return;
  try {
    await DBDeleteConnection(id);
  } catch (err) {
    notify(errorText(err), 'error');
    return;
  }
  db.connectedIds.delete(id);
  await refreshNode(treeKey('c', id));
  await reloadConnections();
}

export async function setConnectionView(conn: Conn, group: string, schemas: string[]): Promise<void> {
  try {
    await DBSetConnectionView(conn.id, group, schemas);
    conn.group = group.trim();
    conn.schemas = schemas;
    renderDbTree();
  } catch (err) {
    notify(errorText(err), 'error');
  }
}

function existingGroups(): string[] {
  return [...new Set(db.connectionList.map((c) => c.group ?? '').filter(Boolean))].sort((a, b) => a.localeCompare(b));
}

export async function moveToGroup(conn: Conn): Promise<void> {
  const choice = await quickPick<{ label: string; icon: string; group: string }>({
    placeholder: `Grupo de ${conn.name} · escribe un nombre para crear uno`,
    source: (text) => {
      const typed = text.trim();
      const groups = existingGroups();
      const items: { label: string; icon: string; group: string }[] = [];
      if (typed && !groups.some((g) => g.toLowerCase() === typed.toLowerCase())) {
        items.push({ label: `Nuevo grupo "${typed}"`, icon: 'new-folder', group: typed });
      }
      for (const g of groups.filter((g) => g.toLowerCase().includes(typed.toLowerCase()))) {
        items.push({ label: g, icon: g === conn.group ? 'check' : 'folder', group: g });
      }
      if (conn.group) items.push({ label: 'Sin grupo', icon: 'close', group: '' });
      return items;
    },
  });
  if (choice) await setConnectionView(conn, choice.group, conn.schemas ?? []);
}

export async function moveGroup(from: string, to: string): Promise<void> {
  for (const conn of db.connectionList.filter((c) => c.group === from)) await setConnectionView(conn, to, conn.schemas ?? []);
}

function onTreeKey(e: KeyboardEvent): void {
  const rows = [...tree().querySelectorAll<HTMLElement>('.db-row')];
  const at = rows.findIndex((r) => r.dataset.key === db.selectedKey);
  const key = db.selectedKey;
  const kind = keyParts(key)[0];
  const move = (step: number) => {
    const next = rows[Math.max(0, Math.min(rows.length - 1, at + step))];
    if (!next) return;
    selectKey(next.dataset.key!);
    next.scrollIntoView({ block: 'nearest' });
  };
  if (e.key === 'ArrowDown') move(at < 0 ? 0 : 1);
  else if (e.key === 'ArrowUp') move(at < 0 ? 0 : -1);
  else if (e.key === 'ArrowRight' && key && kind !== 'col' && !isExpanded(key)) toggleNode(key);
  else if (e.key === 'ArrowLeft' && key && kind !== 'col' && isExpanded(key)) toggleNode(key);
  else if (e.key === 'Enter' && key) treeActions.activate(key);
  else if (e.key === 'Delete' && kind === 'c') void deleteConnection(keyParts(key)[1]!);
  else return;
  e.preventDefault();
}

export function setupTree(): void {
  tree().addEventListener('keydown', onTreeKey);
}

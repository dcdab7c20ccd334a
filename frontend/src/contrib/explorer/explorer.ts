// The project tree: one tree for every open project, listed lazily folder by folder, with its
// keys, its three context menus and the file operations that start from it.

import { CreateDir, CreateFile, Delete, JoinPath, ListDir, Rename, RevealInExplorer, clipboardSetText } from '../../platform/bridge';
import { getCommand, registerCommand, runCommand } from '../../workbench/commands';
import { contextMenu } from '../../ui/contextmenu';
import type { MenuItem } from '../../ui/contextmenu';
import { codicon, el } from '../../ui/dom';
import { documentsDeleted, documentsRenamed, openDocument } from '../../editor/documents';
import { fileIcon } from '../../ui/fileicon';
import { envOfPath, renameSelection, separatorOf } from '../../base/folders';
import { host } from '../../ui/hosts';
import { hostTexts } from '../../base/machine';
import { askChoice, promptText } from '../../ui/modal';
import { notify } from '../../ui/notify';
import { baseName, dirName, envLabel, errorText, isUnder, pathKey, relativePath, samePath } from '../../base/paths';
import type { Entry } from '../../platform/types';
import { emit, on } from '../../workbench/events';
import { showView, toggleView } from '../../workbench/views';
import { gitDecoration, workbench } from '../../workbench/workbench';

interface Row {
  entry: Entry;
  depth: number;
  root: boolean;
}

const cache = new Map<string, Entry[]>();
const expanded = new Set<string>();
let selected = '';
let rows: Row[] = [];

const key = pathKey;

function roots(): string[] {
  return workbench.folders.length ? workbench.folders : workbench.folder ? [workbench.folder] : [];
}

export function selectedPath(): string {
  return selected;
}

async function listFolder(path: string): Promise<void> {
  let entries: Entry[];
  try {
    entries = (await ListDir(path)) ?? [];
  } catch (err) {
    entries = [];
    notify(`No se pudo leer ${path}:\n${errorText(err)}`, 'error');
  }
  cache.set(key(path), entries);
}

export async function explorerLoad(folders: string[]): Promise<void> {
  cache.clear();
  expanded.clear();
  selected = '';
  workbench.folders = folders.filter((f) => f !== '');
  for (const root of workbench.folders) {
    expanded.add(key(root));
    await listFolder(root);
  }
  renderTree();
}

/** The path of a key as it is spelt: among the roots first, then the listed entries. */
function pathOfKey(k: string): string | undefined {
  const root = roots().find((r) => key(r) === k);
  if (root) return root;
  for (const list of cache.values()) {
    const hit = list.find((e) => key(e.path) === k);
    if (hit) return hit.path;
  }
  return undefined;
}

export async function explorerRefresh(path?: string): Promise<void> {
  const active = workbench.folder;
  if (!active) return;
  const candidates = path ? [path] : [active, ...[...expanded].map(pathOfKey).filter((p): p is string => !!p)];
  const seen = new Set<string>();
  for (const candidate of candidates) {
    const k = key(candidate);
    if (seen.has(k)) continue;
    seen.add(k);
    if (expanded.has(k) || samePath(candidate, active)) await listFolder(candidate);
  }
  renderTree();
  emit('files-changed');
}

export function explorerCollapse(): void {
  const active = key(workbench.folder);
  for (const k of [...expanded]) if (k !== active) expanded.delete(k);
  renderTree();
}

export async function revealInTree(path: string): Promise<void> {
  const root = workbench.folder;
  if (!root || !isUnder(path, root)) return;
  const sep = separatorOf(root);
  const parts = relativePath(root, path).split(/[\\/]+/).filter(Boolean);
  let folder = root;
  for (const part of parts.slice(0, -1)) {
    folder = `${folder}${folder.endsWith(sep) ? '' : sep}${part}`;
    expanded.add(key(folder));
    if (!cache.has(key(folder))) await listFolder(folder);
  }
  selected = path;
  renderTree();
  host('tree').querySelector('.row.selected')?.scrollIntoView({ block: 'center' });
  showView('explorer');
}

// ---- rendering -----------------------------------------------------------------------------

function flatten(): Row[] {
  const out: Row[] = [];
  const walk = (folder: string, depth: number) => {
    for (const entry of cache.get(key(folder)) ?? []) {
      out.push({ entry, depth, root: false });
      if (entry.isDir && expanded.has(key(entry.path))) walk(entry.path, depth + 1);
    }
  };
  for (const root of roots()) {
    out.push({ entry: { name: baseName(root), path: root, isDir: true }, depth: 0, root: true });
    if (expanded.has(key(root))) walk(root, 1);
  }
  return out;
}

function renderTitle(list: string[]): void {
  const title = host('explorer-title');
  if (list.length === 1) {
    title.textContent = `${baseName(list[0]!).toUpperCase()} · ${envLabel(envOfPath(list[0]!, workbench.env))}`;
    title.title = list[0]!;
  } else {
    title.textContent = `PROYECTOS (${list.length})`;
    title.title = list.join('\n');
  }
}

function rowElement(row: Row, index: number): HTMLElement {
  const { entry, depth } = row;
  const open = entry.isDir && expanded.has(key(entry.path));
  const classes = ['row'];
  if (row.root) classes.push('tv-root');
  if (row.root && samePath(entry.path, workbench.folder)) classes.push('active-root');
  if (selected && samePath(entry.path, selected)) classes.push('selected');
  const git = gitDecoration(entry.path, entry.isDir);
  if (git) classes.push(git);
  const element = el(
    'div',
    { class: classes.join(' '), title: entry.path, dataset: { idx: String(index) }, style: `padding-left:${8 + 14 * depth}px` },
    el('span', { class: 'twisty' }, entry.isDir ? codicon(open ? 'chevron-down' : 'chevron-right') : null),
    fileIcon(entry.name, entry.isDir, open),
    el('span', { class: 'row-name' }, entry.name),
    row.root ? el('span', { class: 'row-env' }, envLabel(envOfPath(entry.path, workbench.env))) : null,
  );
  element.addEventListener('click', () => void clickRow(row));
  element.addEventListener('dblclick', () => {
    if (!row.entry.isDir) void openDocument(row.entry.path);
  });
  element.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    e.stopPropagation();
    selected = row.entry.path;
    renderTree();
    rowMenu(row, e.clientX, e.clientY);
  });
  return element;
}

export function renderTree(): void {
  const tree = host('tree');
  const list = roots();
  if (!list.length) {
    workbench.folders = [];
    rows = [];
    host('explorer-title').textContent = 'PROYECTO';
    host('explorer-title').title = '';
    tree.replaceChildren(el('div', { class: 'muted tree-empty' }, 'No hay carpeta abierta.'));
    return;
  }
  renderTitle(list);
  const scroll = tree.scrollTop;
  rows = flatten();
  tree.replaceChildren(...rows.map(rowElement));
  tree.scrollTop = scroll;
}

// ---- interaction ---------------------------------------------------------------------------

async function toggleFolder(path: string): Promise<void> {
  const k = key(path);
  if (expanded.has(k)) {
    expanded.delete(k);
  } else {
    expanded.add(k);
    if (!cache.has(k)) await listFolder(path);
  }
  renderTree();
}

async function clickRow(row: Row): Promise<void> {
  selected = row.entry.path;
  if (row.entry.isDir) {
    await toggleFolder(row.entry.path);
  } else {
    renderTree();
    await openDocument(row.entry.path);
  }
}

function selectIndex(i: number): void {
  if (!rows.length) return;
  const at = Math.max(0, Math.min(i, rows.length - 1));
  selected = rows[at]!.entry.path;
  renderTree();
  host('tree').querySelector('.row.selected')?.scrollIntoView({ block: 'nearest' });
}

function parentOf(path: string): string {
  return dirName(path);
}

function onTreeKey(e: KeyboardEvent): void {
  const at = rows.findIndex((r) => selected && samePath(r.entry.path, selected));
  const row = at >= 0 ? rows[at]! : null;
  const open = row?.entry.isDir && expanded.has(key(row.entry.path));
  switch (e.key) {
    case 'ArrowDown':
      selectIndex(at + 1);
      break;
    case 'ArrowUp':
      selectIndex(at < 0 ? 0 : at - 1);
      break;
    case 'ArrowRight':
      if (row?.entry.isDir && !open) void toggleFolder(row.entry.path);
      break;
    case 'ArrowLeft':
      if (!row) break;
      if (open) {
        void toggleFolder(row.entry.path);
      } else if (!row.root) {
        selected = parentOf(row.entry.path);
        renderTree();
      }
      break;
    case 'Enter':
      if (row) void clickRow(row).then(() => host('tree').focus());
      break;
    case 'F2':
      if (row) void renameEntry(row.entry.path);
      break;
    case 'Delete':
      if (row) void deleteEntry(row.entry.path);
      break;
    default:
      return;
  }
  e.preventDefault();
}

// ---- file operations -----------------------------------------------------------------------

function isFolderPath(path: string): boolean {
  if (roots().some((r) => samePath(r, path))) return true;
  for (const list of cache.values()) {
    const hit = list.find((e) => samePath(e.path, path));
    if (hit) return hit.isDir;
  }
  return false;
}

/** Where new files go: the selected folder, the selected file's folder, else the active project. */
export function targetFolder(): string {
  if (!selected) return workbench.folder;
  return isFolderPath(selected) ? selected : dirName(selected);
}

function needsFolder(): boolean {
  if (workbench.folder) return true;
  notify('Abre una carpeta primero.', 'info');
  return false;
}

export async function newFile(folder = targetFolder()): Promise<void> {
  if (!needsFolder()) return;
  const name = await promptText(`Nuevo archivo en ${baseName(folder)}`, '', { placeholder: 'nombre.go  (admite sub/carpetas/)' });
  if (!name) return;
  try {
    const path = await JoinPath(folder, name);
    await CreateFile(path);
    // A name with sub-folders adds folders to the target's own listing too.
    if (!samePath(dirName(path), folder)) await explorerRefresh(folder);
    await explorerRefresh(dirName(path));
    await revealInTree(path);
    await openDocument(path);
  } catch (err) {
    notify(errorText(err), 'error');
  }
}

export async function newFolder(folder = targetFolder()): Promise<void> {
  if (!needsFolder()) return;
  const name = await promptText(`Nueva carpeta en ${baseName(folder)}`, '');
  if (!name) return;
  try {
    const path = await JoinPath(folder, name);
    await CreateDir(path);
    expanded.add(key(folder));
    await explorerRefresh(folder);
    await revealInTree(path);
  } catch (err) {
    notify(errorText(err), 'error');
  }
}

export async function renameEntry(path: string): Promise<void> {
  const name = baseName(path);
  const answer = await promptText('Renombrar', name, { select: renameSelection(name) });
  if (!answer || answer === name) return;
  const parent = dirName(path);
  try {
    const target = await JoinPath(parent, answer);
    await Rename(path, target);
    if (expanded.delete(key(path))) expanded.add(key(target));
    documentsRenamed(path, target);
    selected = target;
    await explorerRefresh(parent);
  } catch (err) {
    notify(errorText(err), 'error');
  }
}

export async function deleteEntry(path: string): Promise<void> {
  const answer = await askChoice('Eliminar', `¿Eliminar "${baseName(path)}" de forma permanente?\n${path}`, [
    { id: 'del', label: 'Eliminar', primary: true },
    { id: 'cancel', label: 'Cancelar' },
  ]);
  if (answer !== 'del') return;
  try {
    await Delete(path);
    await documentsDeleted(path);
    await explorerRefresh(dirName(path));
  } catch (err) {
    notify(errorText(err), 'error');
  }
}

// ---- menus ---------------------------------------------------------------------------------

function copy(text: string): void {
  clipboardSetText(text).catch((err) => notify(errorText(err), 'error'));
}

/** The entry that opens an integrated terminal in a folder, once the terminal panel is built. */
function terminalEntry(label: string, folder: string): MenuItem[] {
  return getCommand('terminal.new') ? [{ label, icon: 'terminal', run: () => void runCommand('terminal.new', folder) }] : [];
}

function rowMenu(row: Row, x: number, y: number): void {
  const path = row.entry.path;
  const items: (MenuItem | '-')[] = [];
  if (row.root) {
    items.push(
      { label: 'Activar este proyecto', icon: 'folder-opened', run: () => emit('project.activate', path) },
      { label: 'Nuevo archivo…', icon: 'new-file', run: () => void newFile(path) },
      { label: 'Nueva carpeta…', icon: 'new-folder', run: () => void newFolder(path) },
      { label: 'Refrescar', icon: 'refresh', run: () => void explorerRefresh(path) },
      ...terminalEntry('Abrir terminal aquí', path),
      '-',
      { label: 'Cerrar este proyecto', icon: 'close', run: () => emit('project.remove', path) },
    );
    contextMenu(x, y, items);
    return;
  }
  const folder = row.entry.isDir ? path : dirName(path);
  items.push(
    { label: 'Nuevo archivo…', icon: 'new-file', run: () => void newFile(folder) },
    { label: 'Nueva carpeta…', icon: 'new-folder', run: () => void newFolder(folder) },
    '-',
  );
  if (!row.entry.isDir && getCommand('run.file')) {
    items.push({
      label: 'Ejecutar',
      icon: 'play',
      key: 'Shift+F10',
      run: () => void openDocument(path).then(() => runCommand('run.file')),
    });
  }
  if (getCommand('search.inFolder')) {
    items.push({ label: 'Buscar en esta carpeta…', icon: 'search', run: () => void runCommand('search.inFolder', relativePath(workbench.folder, folder)) });
  }
  items.push(
    ...terminalEntry('Abrir terminal aquí', folder),
    '-',
    { label: 'Renombrar…', key: 'F2', run: () => void renameEntry(path) },
    { label: 'Eliminar', icon: 'trash', key: 'Supr', run: () => void deleteEntry(path) },
    '-',
    { label: 'Copiar ruta', icon: 'copy', run: () => copy(path) },
    { label: 'Copiar ruta relativa', run: () => copy(relativePath(workbench.folder, path)) },
    {
      label: hostTexts().reveal,
      icon: 'folder-opened',
      run: () => RevealInExplorer(path).catch((err) => notify(errorText(err), 'error')),
    },
  );
  // Entries of views not built yet are left out; no two rules in a row.
  contextMenu(x, y, items.filter((item, i) => item !== '-' || items[i - 1] !== '-'));
}

function emptyAreaMenu(e: MouseEvent): void {
  e.preventDefault();
  if (!workbench.folder) return;
  const folder = workbench.folder;
  contextMenu(e.clientX, e.clientY, [
    { label: 'Nuevo archivo…', icon: 'new-file', run: () => void newFile(folder) },
    { label: 'Nueva carpeta…', icon: 'new-folder', run: () => void newFolder(folder) },
    { label: 'Refrescar', icon: 'refresh', run: () => void explorerRefresh() },
    ...terminalEntry('Abrir terminal aquí', folder),
  ]);
}

export function setupExplorer(): void {
  registerCommand('file.new', 'Nuevo archivo…', () => newFile(), ['Alt+Insert']);
  registerCommand('file.newFolder', 'Nueva carpeta…', () => newFolder());
  registerCommand('explorer.refresh', 'Refrescar árbol', () => explorerRefresh());
  registerCommand('explorer.collapse', 'Contraer árbol', () => explorerCollapse());
  const tree = host('tree');
  tree.addEventListener('keydown', onTreeKey);
  tree.addEventListener('contextmenu', emptyAreaMenu);
  registerCommand('view.explorer', 'Mostrar proyecto', () => toggleView('explorer'), ['Alt+1']);
  on('reveal', (path) => void revealInTree(path));
  on('active', (doc) => {
    if (!doc || doc.kind !== 'file' || !workbench.folder) return;
    selected = doc.path;
    renderTree();
  });
  on('fs-changed', (path) => void explorerRefresh(path));
  on('git', renderTree);
  on('folders', (folders) => void explorerLoad(folders));
  on('view-shown', (id) => {
    if (id === 'explorer') tree.focus();
  });
  renderTree();
}

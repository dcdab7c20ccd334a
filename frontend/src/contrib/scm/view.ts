// The version-control view: the branch line, the commit box and the changed files in their
// groups. The box is built once per repository and keeps its text and focus; only the branch
// line and the lists are replaced on each new status.

import { baseName, dirName } from '../../base/paths';
import { openDocument } from '../../editor/documents';
import type { GitFile, Status } from '../../platform/types';
import { contextMenu, type MenuItem } from '../../ui/contextmenu';
import { codicon, el, query } from '../../ui/dom';
import { fileIcon } from '../../ui/fileicon';
import { host } from '../../ui/hosts';
import { virtualList, type VirtualList } from '../../ui/virtuallist';
import { emit } from '../../workbench/events';
import { discardFiles, initRepository, stageFiles, unstageFiles } from './actions';
import { pickBranch } from './branches';
import { commitChanges, draft, setDraft } from './commit';
import { openChange } from './changes';
import { showHistory } from './history';
import { gitStatusClass, groupsOf, isRepo, rowCode, rowTooltip, type RowKind } from './model';
import { currentStatus, isStatusLoaded } from './state';
import { workbench } from '../../workbench/workbench';

export function createGitView(section: HTMLElement): void {
  section.append(el('div', { id: 'git-body', class: 'view-body git-body' }));
}

const body = () => host('git-body');

function message(text: string, cls = 'muted'): HTMLElement {
  return el('div', { class: `git-message ${cls}` }, text);
}

function commitBox(): HTMLElement {
  const box = el('textarea', {
    id: 'git-msg',
    rows: '3',
    spellcheck: 'false',
    placeholder: 'Mensaje del commit (Ctrl+Enter para confirmar)',
  });
  box.value = draft();
  box.addEventListener('input', () => setDraft(box.value));
  box.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || !e.ctrlKey || e.altKey) return;
    e.preventDefault();
    e.stopPropagation();
    void commitChanges(e.shiftKey);
  });
  return el(
    'div',
    { id: 'git-commit' },
    box,
    el(
      'div',
      { class: 'git-commit-row' },
      el('label', { title: 'git commit --amend' }, el('input', { id: 'git-amend', type: 'checkbox' }), ' Modificar último'),
      el('span', { class: 'git-fill' }),
      el('button', { id: 'git-commit-push', title: 'Commit y push (Ctrl+Shift+Enter)', onclick: () => void commitChanges(true) }, 'Commit y push'),
      el('button', { id: 'git-commit-btn', class: 'primary', title: 'Commit (Ctrl+Enter)', onclick: () => void commitChanges(false) }, codicon('check'), ' Commit'),
    ),
  );
}

function repositoryLayout(): void {
  const lists = el('div', { id: 'git-lists', class: 'tree git-lists', tabindex: '0' });
  lists.addEventListener('keydown', onListKey);
  body().replaceChildren(el('div', { id: 'git-branch-slot' }), commitBox(), lists);
  body().dataset.repo = 'true';
  list = virtualList(lists, ROW_HEIGHT, renderItem);
}

function branchLine(status: Status): HTMLElement {
  const name = status.branch || `HEAD separado (${status.head || '—'})`;
  return el(
    'div',
    { class: 'git-branch', title: 'Cambiar de rama', onclick: () => void pickBranch() },
    codicon('git-branch'),
    el('span', { class: 'git-branch-name' }, name),
    status.ahead ? el('span', { class: 'git-ahead', title: 'Commits por subir' }, `↑${status.ahead}`) : null,
    status.behind ? el('span', { class: 'git-behind', title: 'Commits por bajar' }, `↓${status.behind}`) : null,
    el('span', { class: 'git-upstream muted' }, status.upstream || 'sin upstream'),
  );
}

interface Action {
  icon: string;
  title: string;
  run: () => void;
}

function actionButtons(actions: Action[]): HTMLElement {
  return el(
    'span',
    { class: 'git-actions' },
    actions.map((a) =>
      el('button', {
        class: 'git-action',
        title: a.title,
        onclick: (e: Event) => {
          e.stopPropagation();
          a.run();
        },
      }, codicon(a.icon)),
    ),
  );
}

function rowActions(file: GitFile, kind: RowKind): Action[] {
  const open: Action = { icon: 'go-to-file', title: 'Abrir archivo', run: () => void openDocument(file.path) };
  if (kind === 'index') return [open, { icon: 'remove', title: 'Quitar del commit', run: () => void unstageFiles([file]) }];
  const actions = [open];
  if (kind === 'work') actions.push({ icon: 'discard', title: 'Descartar cambios', run: () => void discardFiles([file]) });
  actions.push({ icon: 'add', title: kind === 'conflict' ? 'Marcar como resuelto' : 'Preparar', run: () => void stageFiles([file]) });
  return actions;
}

function rowMenu(file: GitFile, kind: RowKind): (MenuItem | '-')[] {
  const items: (MenuItem | '-')[] = [
    { label: 'Ver diferencias', icon: 'diff', run: () => void openChange(file, kind) },
    { label: 'Abrir archivo', icon: 'go-to-file', run: () => void openDocument(file.path) },
    '-',
    kind === 'index'
      ? { label: 'Quitar del commit', icon: 'remove', run: () => void unstageFiles([file]) }
      : { label: 'Preparar para commit', icon: 'add', run: () => void stageFiles([file]) },
  ];
  if (kind !== 'index') items.push({ label: 'Descartar cambios…', icon: 'discard', run: () => void discardFiles([file]) });
  items.push('-', { label: 'Historial del archivo', icon: 'history', run: () => void showHistory(file.path) });
  items.push({ label: 'Seleccionar en el árbol', icon: 'target', run: () => emit('reveal', file.path) });
  return items;
}

function fileRow(file: GitFile, kind: RowKind): HTMLElement {
  const cls = gitStatusClass(file);
  // The folder as the file's own system writes it: backslashes on Windows and WSL shares.
  const dir = file.rel.includes('/') ? dirName(file.rel) : '';
  const folder = file.path.startsWith('/') ? dir : dir.replace(/\//g, '\\');
  const row = el(
    'div',
    { class: `row git-row ${cls}`, title: rowTooltip(file, kind), dataset: { kind, rel: file.rel } },
    fileIcon(baseName(file.rel)),
    el('span', { class: 'row-name' }, baseName(file.rel)),
    folder ? el('span', { class: 'git-folder muted' }, folder) : null,
    actionButtons(rowActions(file, kind)),
    el('span', { class: `git-code ${cls}` }, rowCode(file, kind)),
  );
  row.addEventListener('click', () => {
    selectRow(`${kind}:${file.rel}`);
    void openChange(file, kind);
  });
  row.addEventListener('dblclick', () => void openDocument(file.path));
  row.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    selectRow(`${kind}:${file.rel}`);
    contextMenu(e.clientX, e.clientY, rowMenu(file, kind));
  });
  return row;
}

type ListItem =
  | { type: 'section'; id: string; name: string; count: number; actions: Action[] }
  | { type: 'file'; file: GitFile; kind: RowKind };

const ROW_HEIGHT = 22;
let list: VirtualList<ListItem> | null = null;
let selectedKey = '';

const itemKey = (item: ListItem) => (item.type === 'file' ? `${item.kind}:${item.file.rel}` : '');

function sectionRow(item: Extract<ListItem, { type: 'section' }>): HTMLElement {
  return el(
    'div',
    { class: 'git-section', dataset: { group: item.id } },
    el('span', { class: 'git-section-name' }, item.name),
    el('span', { class: 'git-count' }, String(item.count)),
    actionButtons(item.actions),
  );
}

function renderItem(item: ListItem): HTMLElement {
  if (item.type === 'section') return sectionRow(item);
  const row = fileRow(item.file, item.kind);
  if (itemKey(item) === selectedKey) row.classList.add('selected');
  return row;
}

function group(id: string, name: string, files: GitFile[], kind: RowKind, actions: Action[]): ListItem[] {
  if (!files.length) return [];
  return [{ type: 'section', id, name, count: files.length, actions }, ...files.map((file): ListItem => ({ type: 'file', file, kind }))];
}

function renderLists(status: Status): void {
  const files = status.files ?? [];
  const { conflicts, staged, changes } = groupsOf(files);
  query('#git-branch-slot', body())!.replaceChildren(branchLine(status));
  if (!files.length) {
    list?.setItems([], false);
    query('#git-lists', body())!.replaceChildren(message('Sin cambios.'));
    return;
  }
  // Only the rows in sight are built: a repository with thousands of changes redraws as fast
  // as one with fifty.
  list?.setItems([
    ...group('conflicts', 'Conflictos', conflicts, 'conflict', []),
    ...group('staged', 'Preparados', staged, 'index', [
      { icon: 'remove', title: 'Quitar todos del commit', run: () => void unstageFiles(staged) },
    ]),
    ...group('changes', 'Cambios', changes, 'work', [
      { icon: 'discard', title: 'Descartar todos los cambios', run: () => void discardFiles(changes) },
      { icon: 'add', title: 'Preparar todos', run: () => void stageFiles(changes) },
    ]),
  ], true);
}

function plain(...children: HTMLElement[]): void {
  delete body().dataset.repo;
  body().replaceChildren(...children);
}

export function renderGitView(): void {
  const status = currentStatus();
  updateBadge(isRepo(status) ? (status.files ?? []).length : 0);
  if (!workbench.folder) return plain(message('No hay carpeta abierta.'));
  if (!isStatusLoaded()) return plain(message('Leyendo el repositorio…'));
  if (status && 'error' in status) {
    return plain(message(status.error, 'git-error err'), message('¿Está git instalado en este entorno?'));
  }
  if (!isRepo(status)) {
    return plain(
      message('La carpeta no es un repositorio Git.'),
      el('button', { id: 'git-init', class: 'primary', onclick: () => void initRepository() }, codicon('repo'), ' Inicializar repositorio'),
    );
  }
  if (body().dataset.repo !== 'true') repositoryLayout();
  renderLists(status);
}

function updateBadge(count: number): void {
  const badge = host('git-badge');
  badge.hidden = count === 0;
  badge.textContent = String(count);
}

// ---- keys in the lists -----------------------------------------------------------------------

function selectRow(key: string): void {
  selectedKey = key;
  for (const r of body().querySelectorAll<HTMLElement>('.git-row')) {
    r.classList.toggle('selected', `${r.dataset.kind}:${r.dataset.rel}` === key);
  }
}

function onListKey(e: KeyboardEvent): void {
  const items = list?.items ?? [];
  const files = items.map((item, index) => ({ item, index })).filter((x) => x.item.type === 'file');
  if (!files.length) return;
  const at = files.findIndex((x) => itemKey(x.item) === selectedKey);
  if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
    e.preventDefault();
    const next = files[Math.max(0, Math.min(files.length - 1, at + (e.key === 'ArrowDown' ? 1 : -1)))]!;
    selectRow(itemKey(next.item));
    const lists = e.currentTarget as HTMLElement;
    const top = next.index * ROW_HEIGHT;
    if (top < lists.scrollTop) lists.scrollTop = top;
    else if (top + ROW_HEIGHT > lists.scrollTop + lists.clientHeight) lists.scrollTop = top + ROW_HEIGHT - lists.clientHeight;
  } else if (e.key === 'Enter' && at >= 0) {
    e.preventDefault();
    const chosen = files[at]!.item;
    if (chosen.type === 'file') void openChange(chosen.file, chosen.kind);
  }
}

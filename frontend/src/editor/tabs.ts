// The tab strip above the editor, its menu, the breadcrumbs and the welcome screen, drawn from
// the documents model's events.

import { RevealInExplorer } from '../platform/bridge';
import { contextMenu } from '../ui/contextmenu';
import { codicon, el } from '../ui/dom';
import { activateDocument, activeDocument, closeDocument, closeDocuments, documents, isDirty } from './documents';
import { documentName, type Document } from './document';
import { fileIcon } from '../ui/fileicon';
import { host } from '../ui/hosts';
import { hostTexts } from '../base/machine';
import { notify } from '../ui/notify';
import { baseName, dirName, errorText, relativePath } from '../base/paths';
import { emit, on } from '../workbench/events';
import { gitDecoration, workbench } from '../workbench/workbench';

function tabClass(doc: Document): string {
  const classes = ['tab'];
  if (doc === activeDocument()) classes.push('active');
  if (isDirty(doc)) classes.push('dirty');
  if (doc.kind === 'file' && doc.conflict) classes.push('conflict');
  if (doc.kind === 'file') {
    const git = gitDecoration(doc.path);
    if (git) classes.push(git);
  }
  return classes.join(' ');
}

function renderTabs(): void {
  const strip = host('tabs');
  const names = new Map<string, number>();
  for (const d of documents) {
    if (d.kind === 'read-only') continue;
    const n = baseName(d.path).toLowerCase();
    names.set(n, (names.get(n) ?? 0) + 1);
  }
  strip.replaceChildren(
    ...documents.map((doc, idx) => {
      const name = documentName(doc);
      const twin = doc.kind !== 'read-only' && (names.get(name.toLowerCase()) ?? 0) > 1;
      const close = el('button', { class: 'tab-close', title: 'Cerrar' }, codicon('close'));
      close.addEventListener('click', (e) => {
        e.stopPropagation();
        void closeDocument(doc);
      });
      const tab = el(
        'div',
        { class: tabClass(doc), dataset: { idx: String(idx) }, title: doc.kind === 'read-only' ? name : doc.path },
        doc.kind === 'read-only' ? codicon('settings-gear') : fileIcon(name),
        el('span', { class: 'tab-name' }, name),
        twin ? el('span', { class: 'tab-dir' }, baseName(dirName(doc.path))) : null,
        close,
      );
      tab.addEventListener('click', () => activateDocument(doc));
      tab.addEventListener('mousedown', (e) => {
        if (e.button === 1) {
          e.preventDefault();
          void closeDocument(doc);
        }
      });
      tab.addEventListener('contextmenu', (e) => {
        e.preventDefault();
        tabMenu(doc, e.clientX, e.clientY);
      });
      return tab;
    }),
  );
  strip.querySelector('.tab.active')?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}

/** Updates only the modified and conflict marks of one tab. */
function updateTabMarks(doc: Document): void {
  const tab = host('tabs').querySelector<HTMLElement>(`.tab[data-idx="${documents.indexOf(doc)}"]`);
  if (!tab) return;
  tab.classList.toggle('dirty', isDirty(doc));
  tab.classList.toggle('conflict', doc.kind === 'file' && doc.conflict);
}

function copy(text: string): void {
  navigator.clipboard.writeText(text).catch((err) => notify(errorText(err), 'error'));
}

function tabMenu(doc: Document, x: number, y: number): void {
  const at = () => documents.indexOf(doc);
  const items: Parameters<typeof contextMenu>[2] = [
    { label: 'Cerrar', key: 'Ctrl+F4', run: () => void closeDocument(doc) },
    { label: 'Cerrar otras', run: () => void closeDocuments((d) => d !== doc) },
    { label: 'Cerrar las de la derecha', run: () => void closeDocuments((d) => documents.indexOf(d) > at()) },
    { label: 'Cerrar todas', run: () => void closeDocuments(() => true) },
  ];
  if (doc.kind === 'file') {
    items.push(
      '-',
      { label: 'Copiar ruta', icon: 'copy', run: () => copy(doc.path) },
      { label: 'Copiar ruta relativa', run: () => copy(relativePath(workbench.folder, doc.path)) },
      {
        label: hostTexts().reveal,
        icon: 'folder-opened',
        run: () => RevealInExplorer(doc.path).catch((err) => notify(errorText(err), 'error')),
      },
      { label: 'Seleccionar en el árbol', icon: 'target', run: () => emit('reveal', doc.path) },
    );
  }
  contextMenu(x, y, items);
}

function renderBreadcrumbs(): void {
  const crumbs = host('breadcrumbs');
  const doc = activeDocument();
  if (!doc) {
    crumbs.replaceChildren();
    return;
  }
  if (doc.kind === 'read-only') {
    crumbs.replaceChildren(el('span', null, doc.title));
    return;
  }
  const folder = workbench.folder;
  const rel = relativePath(folder, doc.path);
  const parts = rel.split(/[\\/]+/).filter(Boolean);
  if (folder && rel !== doc.path) parts.unshift(baseName(folder));
  const children: (HTMLElement | string)[] = [];
  parts.forEach((p, i) => {
    if (i > 0) children.push(el('span', { class: 'crumb-sep' }, '›'));
    children.push(el('span', { class: 'crumb' }, p));
  });
  crumbs.replaceChildren(...children);
}

function showWelcome(show: boolean): void {
  host('welcome').hidden = !show;
  host('breadcrumbs').style.visibility = show ? 'hidden' : '';
}

export function setupTabs(): void {
  const redraw = () => {
    renderTabs();
    renderBreadcrumbs();
  };
  on('active', (doc) => {
    redraw();
    showWelcome(doc === null);
  });
  on('documents', redraw);
  on('git', renderTabs);
  on('marks', (ref) => {
    const doc = documents.find((d) => d === ref);
    if (doc) updateTabMarks(doc);
  });
  showWelcome(true);
}

// What the mouse and the keys do in the results grid, its context menu and the pane's buttons.

import { contextMenu } from '../../ui/contextmenu';
import type { MenuItem } from '../../ui/contextmenu';
import { host } from '../../ui/hosts';
import {
  addRow, commitOpenEditor, editCell, revertAllEdits, revertRow, setCellValue, submitEdits, toggleRowDeleted,
} from './editing';
import { isDeleted, isEditableCell } from './editmodel';
import { copyResult, copySelection, drawBody, exportResult, selectCell, selectedCell, showCellValue } from './grid';
import { DEFAULT, activeResult } from './resultstate';
import type { ResultTab } from './resultstate';

const grid = () => host('db-grid');

function cellMenu(result: ResultTab, ri: number, c: number): (MenuItem | '-')[] {
  const items: (MenuItem | '-')[] = [];
  const added = ri >= result.rows.length;
  if (isEditableCell(result, ri, c)) {
    items.push({ label: 'Editar', icon: 'edit', key: 'F2', run: () => editCell(result, ri, c) });
    items.push({ label: 'Establecer NULL', run: () => setCellValue(result, ri, c, null) });
    if (added) items.push({ label: 'Usar valor por defecto', run: () => setCellValue(result, ri, c, DEFAULT) });
  }
  if (c >= 0) items.push({ label: 'Ver valor', icon: 'eye', run: () => showCellValue(result, ri, c) });
  items.push({ label: 'Copiar', icon: 'copy', key: 'Ctrl+C', run: copySelection });
  if (result.edit) {
    const deleted = isDeleted(result, ri);
    items.push('-', { label: 'Agregar fila', icon: 'add', key: 'Alt+Insert', run: addRow });
    items.push({ label: deleted ? 'Restaurar fila' : 'Eliminar fila', icon: 'trash', key: 'Supr', run: toggleRowDeleted });
    const changed = !added && result.edit.changes.has(result.rows[ri]!);
    if (added || changed || deleted) items.push({ label: 'Revertir cambios de la fila', icon: 'discard', key: 'Ctrl+Z', run: () => revertRow(result, ri) });
  }
  return items;
}

function cellAt(e: Event): { ri: number; c: number; td: HTMLElement } | null {
  const td = (e.target as Element | null)?.closest<HTMLElement>('td[data-ri]');
  if (!td || td.classList.contains('editing')) return null;
  return { ri: Number(td.dataset.ri), c: Number(td.dataset.c), td };
}

function keyName(e: KeyboardEvent): string {
  return `${e.ctrlKey ? 'Ctrl+' : ''}${e.altKey ? 'Alt+' : ''}${e.shiftKey ? 'Shift+' : ''}${e.key}`;
}

function onGridKey(e: KeyboardEvent): void {
  const result = activeResult();
  if (!result || e.target instanceof HTMLInputElement) return;
  const selection = selectedCell();
  const sel = selection ?? { ri: 0, c: 0 };
  const actions: Record<string, () => void> = {
    'Ctrl+c': copySelection,
    'Ctrl+C': copySelection,
    'Ctrl+Enter': () => void submitEdits(),
    'Alt+Insert': addRow,
    ArrowDown: () => selectCell(sel.ri + 1, sel.c),
    ArrowUp: () => selectCell(sel.ri - 1, sel.c),
    ArrowRight: () => selectCell(sel.ri, sel.c + 1),
    Tab: () => selectCell(sel.ri, sel.c + 1),
    ArrowLeft: () => selectCell(sel.ri, sel.c - 1),
    'Shift+Tab': () => selectCell(sel.ri, sel.c - 1),
    Enter: () => selection && editCell(result, sel.ri, sel.c),
    F2: () => selection && editCell(result, sel.ri, sel.c),
    Delete: toggleRowDeleted,
    'Ctrl+z': () => selection && revertRow(result, sel.ri),
    'Ctrl+Z': () => selection && revertRow(result, sel.ri),
  };
  const action = actions[keyName(e)];
  if (!action) return;
  e.preventDefault();
  e.stopPropagation();
  action();
}

export function setupGrid(): void {
  const g = grid();
  // The grid keeps Alt+Insert while it has the focus; elsewhere the chord stays the new-file one.
  g.dataset.keys = 'Alt+Insert';
  g.addEventListener('scroll', () => {
    if (g.querySelector('td.editing')) commitOpenEditor();
    drawBody();
  });
  g.addEventListener('mousedown', (e) => {
    const at = cellAt(e);
    if (!at || e.button !== 0) return;
    e.preventDefault();
    selectCell(at.ri, at.c);
  });
  g.addEventListener('dblclick', (e) => {
    const at = cellAt(e);
    const result = activeResult();
    if (!at || !result || at.c < 0) return;
    if (isEditableCell(result, at.ri, at.c)) editCell(result, at.ri, at.c);
    else showCellValue(result, at.ri, at.c);
  });
  g.addEventListener('contextmenu', (e) => {
    const at = cellAt(e);
    const result = activeResult();
    if (!at || !result) return;
    e.preventDefault();
    selectCell(at.ri, at.c);
    contextMenu(e.clientX, e.clientY, cellMenu(result, at.ri, at.c));
  });
  g.addEventListener('keydown', onGridKey);
  host('db-copy').addEventListener('click', copyResult);
  host('db-export').addEventListener('click', () => void exportResult());
  host('db-add').addEventListener('click', addRow);
  host('db-delete').addEventListener('click', toggleRowDeleted);
  host('db-revert').addEventListener('click', revertAllEdits);
  host('db-submit').addEventListener('click', () => void submitEdits());
}

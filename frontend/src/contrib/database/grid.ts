// The results grid: a table whose body holds only the rows in sight plus a margin, so a result
// of any size draws and scrolls at the cost of one screenful. Cell selection, keys, sorting,
// copying, CSV export, the value viewer and the editing controls above it.

import { compareCells, csvText, tsvText, tsvValue } from '../../base/resultcells';
import { baseName, errorText } from '../../base/paths';
import { SaveAsDialog, WriteFile, clipboardSetText } from '../../platform/bridge';
import { codicon, el } from '../../ui/dom';
import { nativeOrOwn, pickSaveTarget } from '../../ui/folderpicker';
import { host } from '../../ui/hosts';
import { showModal } from '../../ui/modal';
import { notify, statusMessage } from '../../ui/notify';
import { workbench } from '../../workbench/workbench';
import { cellValue, gridRowCount, isDeleted, isModified, pendingCount } from './editmodel';
import { DEFAULT, activeResult } from './resultstate';
import type { ResultTab, Value } from './resultstate';

export const ROW_HEIGHT = 22;
/** Rows drawn beyond each edge of the visible part, so a short scroll shows drawn rows. */
const OVERSCAN = 20;
const CELL_TEXT_MAX = 300;

let selection: { ri: number; c: number } | null = null;
let shown: ResultTab | null = null;
let drawnFrom = -1;
let drawnTo = -1;

const grid = () => host('db-grid');

export function selectedCell(): { ri: number; c: number } | null {
  return selection;
}

export function clearSelection(): void {
  selection = null;
}

function keyColumn(result: ResultTab, c: number): boolean {
  return !!result.edit?.pk.includes(c);
}

function headerCell(result: ResultTab, c: number): HTMLElement {
  const name = result.res.columns![c]!;
  let tip = result.res.types?.[c] ?? '';
  if (result.edit && !result.edit.cols[c]) tip += ' · no editable';
  if (keyColumn(result, c)) tip += ' · clave primaria';
  const arrow = result.sort?.col === c ? codicon(result.sort.dir > 0 ? 'arrow-up' : 'arrow-down') : null;
  const th = el('th', { title: `${tip}\nClic para ordenar`, dataset: { c: String(c) } }, keyColumn(result, c) ? codicon('key') : null, name, arrow);
  th.addEventListener('click', () => sortResult(result, c));
  return th;
}

function cellText(value: Value): [string, string] {
  if (value === DEFAULT) return ['<por defecto>', 'default'];
  if (value === null) return ['NULL', 'null'];
  return [value.length > CELL_TEXT_MAX ? `${value.slice(0, CELL_TEXT_MAX)}…` : value, ''];
}

function rowElement(result: ResultTab, ri: number): HTMLElement {
  const added = ri >= result.rows.length;
  const classes = [added ? 'added' : '', isDeleted(result, ri) ? 'deleted' : '', selection?.ri === ri && selection.c === -1 ? 'sel' : ''];
  const tr = el('tr', { class: classes.filter(Boolean).join(' ') || null }, el('td', { class: 'db-rownum', dataset: { ri: String(ri), c: '-1' } }, added ? '+' : String(ri + 1)));
  const count = result.res.columns!.length;
  for (let c = 0; c < count; c++) {
    const [text, kind] = cellText(cellValue(result, ri, c));
    const cls = [kind, isModified(result, ri, c) ? 'mod' : '', selection?.ri === ri && selection.c === c ? 'sel' : ''].filter(Boolean).join(' ');
    const td = document.createElement('td');
    if (cls) td.className = cls;
    td.dataset.ri = String(ri);
    td.dataset.c = String(c);
    td.textContent = text;
    tr.append(td);
  }
  return tr;
}

function spacer(rows: number, columns: number): HTMLElement {
  return el('tr', { class: 'db-spacer', style: `height:${rows * ROW_HEIGHT}px` }, el('td', { colspan: String(columns + 1) }));
}

/** Draws the rows in sight; nothing when the same rows are drawn already, unless forced. */
export function drawBody(force = false): void {
  const result = shown;
  const body = grid().querySelector('tbody');
  if (!result || !body) return;
  const total = gridRowCount(result);
  const head = grid().querySelector('thead')?.getBoundingClientRect().height ?? ROW_HEIGHT;
  const top = Math.max(0, grid().scrollTop - head);
  const from = Math.max(0, Math.floor(top / ROW_HEIGHT) - OVERSCAN);
  const to = Math.min(total, Math.ceil((top + grid().clientHeight) / ROW_HEIGHT) + OVERSCAN);
  if (!force && from === drawnFrom && to === drawnTo) return;
  drawnFrom = from;
  drawnTo = to;
  const columns = result.res.columns!.length;
  const rows: HTMLElement[] = [];
  if (from > 0) rows.push(spacer(from, columns));
  for (let ri = from; ri < to; ri++) rows.push(rowElement(result, ri));
  if (to < total) rows.push(spacer(total - to, columns));
  body.replaceChildren(...rows);
}

export function renderGrid(result: ResultTab): void {
  if (activeResult() !== result) return;
  const columns = result.res.columns ?? [];
  const table = el(
    'table',
    { class: 'db-table' },
    el('thead', null, el('tr', null, el('th', { class: 'db-rownum' }, '#'), columns.map((_, c) => headerCell(result, c)))),
    el('tbody'),
  );
  const scroll = shown === result ? grid().scrollTop : 0;
  shown = result;
  const children: HTMLElement[] = [table];
  if (!gridRowCount(result)) children.push(el('div', { class: 'db-norows muted' }, 'La consulta no devolvió filas.'));
  grid().replaceChildren(...children);
  grid().scrollTop = scroll;
  drawBody(true);
  updateEditControls(result);
}

function markSelection(): void {
  for (const marked of grid().querySelectorAll('.sel')) marked.classList.remove('sel');
  if (!selection) return;
  const cell = grid().querySelector<HTMLElement>(`td[data-ri="${selection.ri}"][data-c="${selection.c}"]`);
  if (selection.c < 0) cell?.parentElement?.classList.add('sel');
  else cell?.classList.add('sel');
}

export function selectCell(ri: number, c: number): void {
  const result = shown;
  if (!result || activeResult() !== result) return;
  const total = gridRowCount(result);
  if (!total) return;
  selection = { ri: Math.max(0, Math.min(ri, total - 1)), c: Math.max(-1, Math.min(c, result.res.columns!.length - 1)) };
  // Into view by arithmetic: the row may not be drawn yet.
  const head = grid().querySelector('thead')?.getBoundingClientRect().height ?? ROW_HEIGHT;
  const rowTop = head + selection.ri * ROW_HEIGHT;
  if (rowTop - head < grid().scrollTop) grid().scrollTop = rowTop - head;
  else if (rowTop + ROW_HEIGHT > grid().scrollTop + grid().clientHeight) grid().scrollTop = rowTop + ROW_HEIGHT - grid().clientHeight;
  // Marks in place rather than redrawing: a redraw under the pointer would eat a double click.
  drawBody();
  markSelection();
  const cell = grid().querySelector<HTMLElement>(`td[data-ri="${selection.ri}"][data-c="${selection.c}"]`);
  if (selection.c >= 0) cell?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  grid().focus({ preventScroll: true });
}

export function sortResult(result: ResultTab, c: number): void {
  const dir: 1 | -1 = result.sort?.col === c && result.sort.dir === 1 ? -1 : 1;
  result.sort = { col: c, dir };
  result.rows.sort((a, b) => compareCells(a[c]!, b[c]!, dir));
  selection = null;
  renderGrid(result);
}

function copyText(text: string, message: string): void {
  void clipboardSetText(text).then(() => statusMessage(message), (err) => notify(errorText(err), 'error'));
}

function plain(value: Value): string | null {
  return value === DEFAULT ? '' : value;
}

export function copySelection(): void {
  const result = shown;
  if (!result || !selection) return;
  const { ri, c } = selection;
  if (c < 0) {
    copyText(result.res.columns!.map((_, k) => tsvValue(plain(cellValue(result, ri, k)))).join('\t'), 'Copiado');
  } else {
    copyText(plain(cellValue(result, ri, c)) ?? 'NULL', 'Copiado');
  }
}

export function copyResult(): void {
  const result = activeResult();
  if (!result) return;
  copyText(tsvText(result.res.columns ?? [], result.rows), `Copiadas ${result.rows.length} fila(s) (TSV, se pegan en Excel)`);
}

export async function exportResult(): Promise<void> {
  const result = activeResult();
  if (!result) return;
  try {
    const folder = workbench.folder;
    const path = await nativeOrOwn(() => SaveAsDialog(folder, 'resultado.csv'), () => pickSaveTarget(folder, 'resultado.csv'));
    if (!path) return;
    // Spreadsheets read a UTF-8 file right only with the byte-order mark, and expect CRLF.
    await WriteFile(path, csvText(result.res.columns ?? [], result.rows), '\r\n', true);
    statusMessage(`Exportado ${baseName(path)}`);
  } catch (err) {
    notify(errorText(err), 'error');
  }
}

export function showCellValue(result: ResultTab, ri: number, c: number): void {
  const value = plain(cellValue(result, ri, c));
  void showModal<void>((close) => {
    const area = el('textarea', { readonly: true, spellcheck: 'false' });
    area.value = value ?? 'NULL';
    return el(
      'div',
      { class: 'dialog db-value' },
      el('h3', null, `${result.res.columns![c]} · fila ${ri + 1}`),
      area,
      el(
        'div',
        { class: 'tv-dialog-buttons' },
        el('button', { onclick: () => { copyText(value ?? 'NULL', 'Copiado'); close(); } }, 'Copiar'),
        el('button', { class: 'primary', onclick: () => close() }, 'Cerrar'),
      ),
    );
  });
}

export function updateEditControls(result: ResultTab | undefined): void {
  const edit = result?.edit ?? null;
  const count = pendingCount(edit);
  host('db-edit').hidden = !result;
  for (const id of ['db-add', 'db-delete', 'db-revert', 'db-submit']) host(id).hidden = !edit;
  (host('db-submit') as HTMLButtonElement).disabled = !count;
  (host('db-revert') as HTMLButtonElement).disabled = !count;
  const info = host('db-editinfo');
  info.className = count ? 'db-pending' : edit ? '' : 'muted';
  info.textContent = count ? `${count} cambio(s) sin enviar` : edit ? `editable · ${edit.table}` : result?.readonly ?? '';
  info.title = edit ? 'Doble clic o F2 edita una celda · Alt+Insert agrega una fila · Supr elimina la fila · Ctrl+Enter envía los cambios' : '';
}


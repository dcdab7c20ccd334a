// The results pane's tabs: the log of the batch and one tab per result, and which one shows.

import { codicon, el } from '../../ui/dom';
import { host } from '../../ui/hosts';
import { showPanelPane } from '../../workbench/panel';
import { clearSelection, renderGrid, updateEditControls } from './grid';
import { activeResult, results, truncationNote } from './resultstate';

export function showResultsPanel(): void {
  host('tab-db').hidden = false;
  showPanelPane('db', host('tab-db'));
}

export function setBusy(busy: boolean): void {
  (host('db-stop') as HTMLButtonElement).disabled = !busy;
  host('tab-db').classList.toggle('busy', busy);
  if (busy) host('db-status').textContent = 'ejecutando…';
}

export function renderTabs(): void {
  const tab = (index: number, icon: string, label: string) => {
    const button = el('button', { class: `db-tab${index === results.active ? ' active' : ''}`, dataset: { index: String(index) } }, codicon(icon), label);
    button.addEventListener('click', () => selectResultTab(index));
    return button;
  };
  const many = results.tabs.length > 1;
  host('db-tabs').replaceChildren(tab(-1, 'output', 'Salida'), ...results.tabs.map((_, i) => tab(i, 'table', many ? `Resultado ${i + 1}` : 'Resultado')));
}

export function selectResultTab(index: number): void {
  results.active = index;
  renderTabs();
  clearSelection();
  const result = activeResult();
  host('db-log').hidden = !!result;
  host('db-grid').hidden = !result;
  (host('db-copy') as HTMLButtonElement).disabled = !result;
  (host('db-export') as HTMLButtonElement).disabled = !result;
  if (!result) {
    if (!results.running) host('db-status').textContent = '';
    host('db-edit').hidden = true;
    return;
  }
  host('db-status').textContent = `${result.res.rows?.length ?? 0} fila(s)${truncationNote(result.res)} · ${result.res.millis} ms`;
  renderGrid(result);
  updateEditControls(result);
}


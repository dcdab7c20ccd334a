// The bottom panel: its visibility and which of its panes is in front. The run output, the
// terminals and the database results each own a pane; they bring it up through here.

import { host } from '../ui/hosts';

export type PanelPane = 'run' | 'term' | 'db';
const PANES: PanelPane[] = ['run', 'term', 'db'];

export function isPanelVisible(): boolean {
  return !host('panel').classList.contains('collapsed');
}

export function showPanel(show: boolean): void {
  host('panel').classList.toggle('collapsed', !show);
  host('sash-panel').hidden = !show;
  // The editor and the terminals fit themselves to the space the panel leaves them.
  window.dispatchEvent(new Event('resize'));
}

export function togglePanel(): void {
  showPanel(!isPanelVisible());
}

/** Shows the panel with the pane `name` and `tab` marked active. */
export function showPanelPane(name: PanelPane, tab: HTMLElement): void {
  if (!isPanelVisible()) showPanel(true);
  const panel = host('panel');
  for (const pane of PANES) panel.classList.toggle(`${pane}-active`, pane === name);
  for (const pane of panel.querySelectorAll<HTMLElement>('.panel-pane')) pane.classList.toggle('active', pane.id === `pane-${name}`);
  for (const t of host('panel-tabs').querySelectorAll<HTMLElement>('.panel-tab')) t.classList.toggle('active', t === tab);
}

/** The run output's pane, the panel's first. */
export function showRunPane(): void {
  showPanelPane('run', host('tab-run'));
}

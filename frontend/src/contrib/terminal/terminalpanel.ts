// The integrated terminals: tabs of the bottom panel next to the run output, each a shell in
// the active folder's environment.

import { baseName, envLabel } from '../../base/paths';
import { TermStart } from '../../platform/bridge';
import { codicon, el } from '../../ui/dom';
import { host } from '../../ui/hosts';
import { isPanelVisible, showPanel, showPanelPane, showRunPane } from '../../workbench/panel';
import {
  attachTerminal,
  createTerminalSession,
  fitSession,
  removeSession,
  setupTerminalSessions,
  showOnly,
  startTerminalSession,
} from '../../workbench/termsession';
import type { TerminalSession } from '../../workbench/termsession';
import { workbench } from '../../workbench/workbench';

const terminals = new Map<string, TerminalSession>();
let active: TerminalSession | null = null;
let counter = 0;

function isTermPaneShown(): boolean {
  return isPanelVisible() && host('pane-term').classList.contains('active');
}

export function fitTerminal(): void {
  if (active && isTermPaneShown()) fitSession(active);
}

function showTerminalPane(): void {
  if (active?.tab) showPanelPane('term', active.tab);
  else showRunPane();
}

export function activateTerminal(session: TerminalSession): void {
  active = session;
  showPanel(true);
  showTerminalPane();
  showOnly(terminals, session);
  requestAnimationFrame(() => {
    fitTerminal();
    session.term.focus();
  });
}

export function closeTerminal(session: TerminalSession): void {
  const newest = removeSession(terminals, session);
  if (active !== session) return;
  active = null;
  if (newest) activateTerminal(newest);
  else showRunPane();
}

export async function newTerminal(folder: string = workbench.folder): Promise<void> {
  showPanel(true);
  const n = ++counter;
  const element = el('div', { class: 'term-host' });
  host('pane-term').append(element);
  const label = el('span', { class: 'tab-label' }, `Terminal ${n}`);
  const close = codicon('close');
  close.classList.add('tab-x');
  close.title = 'Cerrar terminal';
  const tab = el('button', { class: 'panel-tab term-tab', title: folder || 'Inicio' }, codicon('terminal'), label, close);
  const session = createTerminalSession(() => tab.classList.add('exited'));
  session.host = element;
  session.tab = tab;
  close.addEventListener('click', (e) => {
    e.stopPropagation();
    closeTerminal(session);
  });
  tab.addEventListener('click', () => activateTerminal(session));
  host('panel-tabs').insertBefore(tab, host('term-new'));
  terminals.set(session.id, session);
  activateTerminal(session);
  attachTerminal(session, element);
  const env = await startTerminalSession(session, (id, cols, rows) => TermStart(id, folder, workbench.env, cols, rows));
  if (env) label.textContent = folder ? `${envLabel(env)} · ${baseName(folder)}` : envLabel(env);
}

export function toggleTerminal(): void {
  if (isPanelVisible() && host('pane-term').contains(document.activeElement)) {
    showPanel(false);
    return;
  }
  if (active) activateTerminal(active);
  else void newTerminal();
}

export function setupTerminalPanel(): void {
  setupTerminalSessions();
  new ResizeObserver(() => fitTerminal()).observe(host('pane-term'));
}

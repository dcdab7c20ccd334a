// The agents column: AI coding agents, each a program in its own terminal tab at the right of
// the window, started in the active folder, with a launcher card per configured agent.

import { envLabel, relativePath } from '../../base/paths';
import { EffectiveEnv, RunCommand, TermStartAgent } from '../../platform/bridge';
import type { AgentSettings } from '../../platform/types';
import { activeDocument } from '../../editor/documents';
import { editor, selectedText } from '../../editor/editor';
import { codicon, el } from '../../ui/dom';
import { host } from '../../ui/hosts';
import { notify } from '../../ui/notify';
import { quickPick } from '../../ui/quickpick';
import { setupSash } from '../../ui/sash';
import { on } from '../../workbench/events';
import {
  attachTerminal,
  createTerminalSession,
  fitSession,
  removeSession,
  sendTerminalInput,
  setupTerminalSessions,
  showOnly,
  startTerminalSession,
} from '../../workbench/termsession';
import type { TerminalSession } from '../../workbench/termsession';
import { workbench } from '../../workbench/workbench';

const MIN_WIDTH_PX = 260;
const MAX_WIDTH_SHARE = 0.7;

const agentTabs = new Map<string, TerminalSession>();
let active: TerminalSession | null = null;

const agents = (): AgentSettings[] => workbench.settings?.agents ?? [];
const isShown = () => !host('agents').hidden;
const agentsButton = () => host('activitybar').querySelector<HTMLElement>('[data-cmd="agents.toggle"]');

export function agentCommandFor(agent: AgentSettings): string {
  const kind = /^\\\\wsl/i.test(workbench.folder) ? 'wsl' : workbench.env.kind;
  return agent.command?.[kind] ?? '';
}

function fitAgent(): void {
  if (active && isShown()) fitSession(active);
}

export function showAgents(flag: boolean): void {
  host('agents').hidden = !flag;
  host('sash-agents').hidden = !flag;
  agentsButton()?.classList.toggle('active', flag);
  window.dispatchEvent(new Event('resize'));
  if (flag) {
    requestAnimationFrame(() => {
      fitAgent();
      active?.term.focus();
    });
  } else {
    editor.focus();
  }
}

export function toggleAgents(): void {
  if (isShown() && (host('agents').contains(document.activeElement) || !active)) {
    showAgents(false);
    return;
  }
  showAgents(true);
  if (!active) renderAgentLauncher();
}

export async function pickAgent(): Promise<void> {
  if (agents().length === 0) {
    notify('No hay agentes configurados (settings.json → agents).');
    return;
  }
  const chosen = await quickPick({
    placeholder: 'Agente a iniciar en la carpeta del proyecto',
    source: (text: string) => agents()
      .filter((a) => a.name.toLowerCase().includes(text.toLowerCase()))
      .map((a) => ({ label: a.name, icon: 'sparkle', detail: agentCommandFor(a) })),
  });
  if (chosen) await startAgent(chosen.label);
}

function activateAgent(session: TerminalSession): void {
  active = session;
  host('agent-body').querySelector('#agent-launcher')?.remove();
  showOnly(agentTabs, session);
  requestAnimationFrame(() => {
    fitAgent();
    session.term.focus();
  });
}

function closeAgent(session: TerminalSession): void {
  const newest = removeSession(agentTabs, session);
  if (active !== session) return;
  active = null;
  if (newest) activateAgent(newest);
  else renderAgentLauncher();
}

export async function startAgent(name: string): Promise<void> {
  showAgents(true);
  const folder = workbench.folder;
  const element = el('div', { class: 'term-host' });
  host('agent-body').append(element);
  const close = codicon('close');
  close.classList.add('tab-x');
  close.title = 'Cerrar';
  const tab = el('button', { class: 'agent-tab', title: folder || 'Inicio' }, codicon('sparkle'), el('span', { class: 'tab-label' }, name), close);
  const session = createTerminalSession(() => tab.classList.add('exited'));
  session.host = element;
  session.tab = tab;
  session.name = name;
  close.addEventListener('click', (e) => {
    e.stopPropagation();
    closeAgent(session);
  });
  tab.addEventListener('click', () => activateAgent(session));
  host('agent-tabs').append(tab);
  agentTabs.set(session.id, session);
  activateAgent(session);
  attachTerminal(session, element);
  const env = await startTerminalSession(session, (id, cols, rows) => TermStartAgent(id, name, folder, workbench.env, cols, rows));
  if (env) tab.title = `${name} · ${envLabel(env)} · ${folder || 'Inicio'}`;
}

export function renderAgentLauncher(): void {
  if (active) return;
  const body = host('agent-body');
  body.querySelector('#agent-launcher')?.remove();
  const folder = workbench.folder;
  const cards = agents().map((agent) => {
    const start = el('button', { class: 'agent-start' }, codicon('sparkle'), el('span', {}, agent.name),
      el('code', {}, agentCommandFor(agent)));
    start.addEventListener('click', () => void startAgent(agent.name));
    const install = el('button', { class: 'agent-install', title: 'Instalar o actualizar en el entorno actual' }, codicon('cloud-download'));
    install.addEventListener('click', () => void installAgent(agent));
    return el('div', { class: 'agent-card' }, start, install);
  });
  body.append(el('div', { id: 'agent-launcher' },
    el('p', { class: 'muted' }, folder ? `Se abrirá en ${folder}` : 'Abre una carpeta para que el agente trabaje en tu proyecto.'),
    ...cards,
    el('p', { class: 'muted small' }, 'Agrega o cambia agentes en settings.json → agents.'),
  ));
}

export async function installAgent(agent: AgentSettings): Promise<void> {
  const folder = workbench.folder;
  if (!folder) {
    notify('Abre una carpeta primero (la instalación corre en su entorno).');
    return;
  }
  let env = workbench.env;
  try {
    env = await EffectiveEnv(folder, workbench.env);
  } catch {
    // The selected environment stands.
  }
  const command = agent.install?.[env.kind] ?? '';
  if (!command) {
    notify(`No hay comando de instalación para ${agent.name} en ${envLabel(env)}.`);
    return;
  }
  try {
    await RunCommand(folder, command, workbench.env);
    notify(`Instalando ${agent.name} en ${envLabel(env)}… (ver panel de ejecución)`);
  } catch (err) {
    notify(err instanceof Error ? err.message : String(err), 'error');
  }
}

function runningAgent(): TerminalSession | null {
  if (active?.alive) {
    showAgents(true);
    return active;
  }
  notify('Inicia un agente primero (Alt+8).');
  return null;
}

/** The document's path as an agent reads it: below the active folder, with forward slashes. */
function mentionPath(path: string): string {
  return relativePath(workbench.folder, path).replace(/\\/g, '/');
}

export function mentionActiveFile(): void {
  const doc = activeDocument();
  if (!doc || doc.kind === 'read-only') {
    notify('Abre un archivo primero.');
    return;
  }
  const agent = runningAgent();
  if (!agent) return;
  sendTerminalInput(agent, `@${mentionPath(doc.path)} `);
  agent.term.focus();
}

export function sendSelectionToAgent(): void {
  const text = selectedText();
  if (!text) {
    notify('Selecciona código en el editor primero.');
    return;
  }
  const agent = runningAgent();
  if (!agent) return;
  const doc = activeDocument();
  const selection = editor.getSelection();
  const location = doc?.kind === 'file' && selection
    ? `${mentionPath(doc.path)}:${selection.startLineNumber}-${selection.endLineNumber}` : '';
  agent.term.paste(`${location ? `En ${location}:\n` : ''}${text}\n`);
  agent.term.focus();
}

export function setupAgents(): void {
  setupTerminalSessions();
  const newButton = el('button', { id: 'agent-new', class: 'panel-icon', title: 'Nuevo agente' }, codicon('add'));
  newButton.addEventListener('click', () => void pickAgent());
  host('agents').replaceChildren(
    el('div', { class: 'agents-header' }, el('div', { id: 'agent-tabs' }), newButton),
    el('div', { id: 'agent-body' }),
  );
  new ResizeObserver(() => fitAgent()).observe(host('agent-body'));
  on('settings', () => renderAgentLauncher());
  setupSash('sash-agents', (e) => {
    const width = Math.max(MIN_WIDTH_PX, Math.min(window.innerWidth - e.clientX, window.innerWidth * MAX_WIDTH_SHARE));
    document.documentElement.style.setProperty('--agents-w', `${width}px`);
  });
}

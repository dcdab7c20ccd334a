// The frame around the views: the title bar standing in for the window's own (the window has
// none), the side bar and status bar built from their registries, the drag handles, the
// page-wide context-menu rule.

import {
  onEvent,
  windowIsMaximised,
  windowMinimise,
  windowStartDrag,
  windowToggleMaximise,
} from '../platform/bridge';
import { codicon, el } from '../ui/dom';
import { host } from '../ui/hosts';
import { setupSash } from '../ui/sash';
import { getCommand, runCommand } from './commands';
import { on } from './events';
import { menuEntries, registerMenuEntry } from './menu';
import { buildStatusBar } from './statusitems';
import { guardUnload, requestQuit, saveStateSoon } from './session';
import { buildViews, updateViewTooltips } from './views';
import { workbench } from './workbench';

registerMenuEntry('main', { group: '9_quit', order: 0, label: 'Salir', icon: 'close', run: () => void requestQuit() });

export function setupShell(): void {
  setupTitleBar();
  buildViews();
  buildActivityActions();
  buildStatusBar();
  showBoundCommands();
  on('commands', () => {
    showBoundCommands();
    updateViewTooltips();
  });
  setupSash('sash-sidebar', (e) => {
    const w = Math.max(160, Math.min(e.clientX - 44, window.innerWidth * 0.6));
    document.documentElement.style.setProperty('--sidebar-w', `${w}px`);
  });
  setupSash('sash-panel', (e) => {
    const h = Math.max(80, Math.min(window.innerHeight - e.clientY - 24, window.innerHeight * 0.8));
    document.documentElement.style.setProperty('--panel-h', `${h}px`);
  });
  suppressPageContextMenu();
  onEvent('app:close-requested', () => void requestQuit());
  window.addEventListener('beforeunload', guardUnload);
  on('active', () => saveStateSoon());
  on('documents', () => saveStateSoon());
}

// ---- command buttons -----------------------------------------------------------------------

/** The activity bar's command buttons below its views, from the "activitybar" menu. */
function buildActivityActions(): void {
  const buttons = menuEntries('activitybar').map((e) => {
    const title = e.key ? `${e.label} (${e.key})` : e.label;
    return el('button', { class: 'act', title, dataset: { cmd: e.command } }, codicon(e.icon ?? 'circle'));
  });
  host('activitybar').append(...buttons);
}

/**
 * A button of a command nobody registered would do nothing: it stays out of sight until the
 * command exists. Rendered file content is not the frame's and is left alone.
 */
function showBoundCommands(): void {
  for (const button of document.querySelectorAll<HTMLElement>('[data-cmd]')) {
    if (button.closest('.tv-rendered')) continue;
    button.classList.toggle('unbound', !getCommand(button.dataset.cmd!));
  }
}

// ---- title bar -----------------------------------------------------------------------------

function setupTitleBar(): void {
  const bar = host('titlebar');
  // The press that begins a double click must not start a move: the window manager would
  // take the mouse and the page would never see the double click.
  bar.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || e.detail > 1 || insideControl(e.target)) return;
    logFailure(windowStartDrag(), 'window.startDrag');
  });
  bar.addEventListener('dblclick', (e) => {
    if (insideControl(e.target)) return;
    logFailure(windowToggleMaximise(), 'window.toggleMaximise');
  });
  host('tb-min').addEventListener('click', () => logFailure(windowMinimise(), 'window.minimise'));
  host('tb-max').addEventListener('click', () => logFailure(windowToggleMaximise(), 'window.toggleMaximise'));
  host('tb-close').addEventListener('click', () => void requestQuit());
  on('running', (flag) => {
    (host('tb-stop') as HTMLButtonElement).disabled = !flag;
  });
  host('tb-branch').addEventListener('click', () => void runCommand('git.branches'));
  on('git', showBranch);
  window.addEventListener('resize', () => void showMaximisedState());
  void showMaximisedState();
}

/** The branch of the active folder's repository; hidden when there is none. */
function showBranch(): void {
  const widget = host('tb-branch');
  const status = workbench.git?.status;
  widget.hidden = !status?.root;
  if (!status?.root) return;
  widget.querySelector('.tb-name')!.textContent = status.branch || status.head || 'HEAD';
  const upstream = status.upstream ? ` → ${status.upstream}` : '';
  widget.title = `Rama ${status.branch || '(HEAD separado)'}${upstream}`;
}

function insideControl(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('button, input, select, textarea, a') !== null;
}

let maximisedAsk = 0;

/** Shows on #tb-max what a click would do; resizes come in bursts, so only the latest answer counts. */
async function showMaximisedState(): Promise<void> {
  const ask = ++maximisedAsk;
  let maximised = false;
  try {
    maximised = await windowIsMaximised();
  } catch {
    // Without an answer the window counts as not maximised.
  }
  if (ask !== maximisedAsk) return;
  const button = host('tb-max');
  button.replaceChildren(codicon(maximised ? 'chrome-restore' : 'chrome-maximize'));
  button.title = maximised ? 'Restaurar' : 'Maximizar';
}

/** The page keeps its own context menus; the browser's shows only where text is edited or read. */
function suppressPageContextMenu(): void {
  document.addEventListener('contextmenu', (e) => {
    const target = e.target instanceof Element ? e.target : null;
    if (target?.closest('input, textarea, [contenteditable=""], [contenteditable="true"], .monaco-editor, #output')) {
      return;
    }
    e.preventDefault();
  });
}

function logFailure(call: Promise<unknown>, what: string): void {
  call.catch((err: unknown) => console.warn(`${what}:`, err instanceof Error ? err.message : err));
}

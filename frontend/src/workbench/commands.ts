// The command registry: every user action has an id, a Spanish title and optional key chords,
// and runs by id from keys, buttons, menus and quick open. Each area registers its own commands.

import { notify } from '../ui/notify';
import { errorText } from '../base/paths';
import { emit } from './events';

export type CommandRun = (...args: any[]) => unknown;

export interface Command {
  id: string;
  title: string;
  run: CommandRun;
  keys: string[];
}

/**
 * Where each command stands in the action list, whichever area registers it first: areas are
 * set up in their own order, but the list reads the same in every build.
 */
export const COMMAND_ORDER = [
  'folder.open', 'folder.openWSL', 'folder.close', 'file.open', 'file.new', 'file.newFolder', 'file.save',
  'file.saveAll', 'file.saveAs', 'tab.close', 'tab.closeAll', 'tab.closeOthers', 'tab.next', 'tab.prev',
  'goto.file', 'goto.action', 'goto.everything', 'goto.recent', 'goto.symbol', 'goto.line', 'search.files',
  'search.replace', 'search.inFile', 'run.file', 'run.stop', 'run.command', 'panel.toggle', 'panel.clear',
  'code.format', 'code.surround', 'code.snippet', 'code.comment', 'code.multiCursorAll', 'code.language',
  'code.indent', 'code.eol', 'view.explorer', 'view.search', 'view.snippets', 'view.sidebar', 'markdown.preview',
  'view.wrap', 'view.zoomIn', 'view.zoomOut', 'view.zoomReset', 'explorer.refresh', 'explorer.collapse',
  'explorer.reveal', 'git.view', 'git.commit', 'git.commitPush', 'git.push', 'git.pull', 'git.fetch',
  'git.branches', 'git.log', 'git.fileLog', 'git.diff', 'git.rollback', 'git.menu', 'git.refresh',
  'agents.toggle', 'agents.new', 'agents.sendFile', 'agents.sendSelection', 'db.view', 'db.new', 'db.console',
  'db.run', 'db.runAll', 'db.stop', 'db.pick', 'db.results', 'db.refresh', 'db.disconnect', 'terminal.toggle',
  'terminal.new', 'terminal.open', 'env.select', 'env.tools', 'settings.open', 'settings.defaults',
  'settings.theme', 'snippets.edit', 'help.keys', 'help.about', 'lsp.menu', 'lsp.restart', 'lsp.log',
  'lsp.installGo', 'lsp.installPhp', 'code.definition', 'code.implementation', 'code.usages', 'code.quickDoc',
  'code.nextProblem',
];

const rank = new Map(COMMAND_ORDER.map((id, i) => [id, i]));
const commands = new Map<string, Command>();
const byChord = new Map<string, string>();
let sorted: Command[] | null = null;

export function registerCommand(id: string, title: string, run: CommandRun, keys: string[] = []): void {
  commands.set(id, { id, title, run, keys });
  for (const chord of keys) byChord.set(chord, id);
  sorted = null;
  emit('commands');
}

/** Every registered command, in the order of the action list. */
export function allCommands(): Command[] {
  if (!sorted) {
    const order = (c: Command) => rank.get(c.id) ?? COMMAND_ORDER.length;
    sorted = [...commands.values()].sort((a, b) => order(a) - order(b));
  }
  return sorted;
}

export function getCommand(id: string): Command | undefined {
  return commands.get(id);
}

/** The command a chord (or a two-step "Ctrl+K X" pair) runs. */
export function commandForChord(chord: string): string | undefined {
  return byChord.get(chord);
}

/** Runs a command; its failure becomes an error notification and goes no further. */
export async function runCommand(id: string, ...args: unknown[]): Promise<void> {
  const command = commands.get(id);
  if (!command) {
    console.warn(`unknown command ${id}`);
    return;
  }
  try {
    await command.run(...args);
  } catch (err) {
    notify(errorText(err), 'error');
  }
}

const BUSY_AT_LEAST_MS = 500;

/**
 * Clicks on anything inside an element with `data-cmd` run that command. Rendered file content
 * (a Markdown preview) is skipped: a file must never be able to run a command.
 */
export function setupCommandClicks(root: HTMLElement = document.body): void {
  root.addEventListener('click', (e) => {
    const target = e.target instanceof Element ? e.target : null;
    const button = target?.closest<HTMLElement>('[data-cmd]');
    if (!button || button.closest('.tv-rendered') || button.classList.contains('busy')) return;
    const id = button.dataset.cmd!;
    if (!button.querySelector('.codicon-refresh')) {
      void runCommand(id);
      return;
    }
    button.classList.add('busy');
    const wait = new Promise((resolve) => setTimeout(resolve, BUSY_AT_LEAST_MS));
    void Promise.all([runCommand(id), wait]).then(() => button.classList.remove('busy'));
  });
}

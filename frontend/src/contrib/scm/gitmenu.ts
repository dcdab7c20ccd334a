// The git operations pick list (Alt+`): every git action in one place, each with its key.

import { fuzzyMatch } from '../../base/fuzzy';
import { activeDocument } from '../../editor/documents';
import { quickPick, type PickItem } from '../../ui/quickpick';
import { getCommand, runCommand } from '../../workbench/commands';
import { requireRepo } from './state';

interface MenuEntry {
  label: string;
  icon: string;
  command: string;
  key?: string;
  needsFile?: boolean;
}

const ENTRIES: MenuEntry[] = [
  { label: 'Commit…', icon: 'check', command: 'git.view', key: 'Alt+0' },
  { label: 'Push', icon: 'arrow-up', command: 'git.push', key: 'Ctrl+Shift+K' },
  { label: 'Pull', icon: 'arrow-down', command: 'git.pull', key: 'Ctrl+T' },
  { label: 'Fetch', icon: 'sync', command: 'git.fetch' },
  { label: 'Ramas…', icon: 'git-branch', command: 'git.branches' },
  { label: 'Historial del repositorio', icon: 'history', command: 'git.log', key: 'Alt+9' },
  { label: 'Historial del archivo actual', icon: 'history', command: 'git.fileLog', needsFile: true },
  { label: 'Diferencias del archivo actual', icon: 'diff', command: 'git.diff' },
  { label: 'Revertir archivo actual…', icon: 'discard', command: 'git.rollback', key: 'Ctrl+Alt+Z' },
];

interface Item extends PickItem {
  command: string;
}

export async function gitMenu(): Promise<void> {
  const repo = requireRepo();
  if (!repo) return;
  const hasFile = activeDocument()?.kind === 'file';
  const entries = ENTRIES.filter((e) => getCommand(e.command) && (!e.needsFile || hasFile));
  const chosen = await quickPick<Item>({
    placeholder: `Git · ${repo.branch || repo.head}`,
    source: (text) =>
      entries.flatMap((e) => {
        const match = fuzzyMatch(text, e.label);
        return match ? [{ label: e.label, icon: e.icon, key: e.key, idx: match.positions, command: e.command }] : [];
      }),
  });
  if (chosen) await runCommand(chosen.command);
}

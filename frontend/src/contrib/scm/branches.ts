// The branch picker: a typed name offers a new branch first, then the branches that match it,
// local and remote, in git's order (newest commit first).

import { errorText } from '../../base/paths';
import { fuzzyMatch } from '../../base/fuzzy';
import { checkExternalChanges, saveAllDocuments } from '../../editor/documents';
import { GitBranches, GitCheckout, GitCreateBranch } from '../../platform/bridge';
import type { Branch } from '../../platform/types';
import { promptText } from '../../ui/modal';
import { notify } from '../../ui/notify';
import { quickPick, type PickItem } from '../../ui/quickpick';
import { emit } from '../../workbench/events';
import { runGitAction } from './actions';
import { requireRepo } from './state';

interface BranchItem extends PickItem {
  branch?: Branch;
  create?: string;
}

function branchDetail(b: Branch): string {
  return [b.when, b.upstream, b.subject].filter(Boolean).join(' · ');
}

export function branchItems(branches: readonly Branch[], text: string): BranchItem[] {
  const typed = text.trim();
  const items: BranchItem[] = [{ label: typed ? `Nueva rama "${typed}"` : 'Nueva rama…', icon: 'add', create: typed }];
  for (const branch of branches) {
    const match = fuzzyMatch(typed, branch.name);
    if (!match) continue;
    items.push({
      label: branch.name,
      idx: match.positions,
      section: branch.remote ? 'Remotas' : 'Locales',
      icon: branch.current ? 'check' : branch.remote ? 'cloud' : 'git-branch',
      detail: branchDetail(branch),
      branch,
    });
  }
  return items;
}

export async function pickBranch(): Promise<void> {
  const repo = requireRepo();
  if (!repo) return;
  let branches: Branch[];
  try {
    branches = (await GitBranches(repo.root)) ?? [];
  } catch (err) {
    notify(errorText(err), 'error');
    return;
  }
  const chosen = await quickPick<BranchItem>({
    placeholder: `Rama actual: ${repo.branch || repo.head} · escribe para filtrar o crear`,
    source: (text) => branchItems(branches, text),
  });
  if (!chosen) return;
  if (chosen.create !== undefined) await createBranch(chosen.create);
  else if (chosen.branch && !chosen.branch.current) await switchBranch(chosen.branch);
}

export async function createBranch(name?: string): Promise<void> {
  const repo = requireRepo();
  if (!repo) return;
  const typed = name || (await promptText('Nombre de la nueva rama', '', { placeholder: 'feature/mi-cambio' }));
  const trimmed = typed?.trim() ?? '';
  if (!trimmed) return;
  await runGitAction(GitCreateBranch(repo.root, trimmed), `Rama ${trimmed} creada`);
}

/** Open files follow the branch: unsaved ones are saved first, the rest are read again. */
export async function switchBranch(branch: Branch): Promise<void> {
  const repo = requireRepo();
  if (!repo) return;
  await saveAllDocuments(true);
  await runGitAction(GitCheckout(repo.root, branch.name, branch.remote), `Cambiado a ${branch.name}`);
  await checkExternalChanges();
  emit('fs-changed', repo.root);
}

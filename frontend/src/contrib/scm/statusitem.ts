// The status bar's branch item: where HEAD is, how far from its upstream, and whether files
// changed.

import { hostTexts } from '../../base/machine';
import { codicon, el } from '../../ui/dom';
import { host } from '../../ui/hosts';
import { currentRepo } from './state';

export function updateBranchItem(): void {
  const item = host('sb-git');
  const repo = currentRepo();
  item.hidden = !repo;
  if (!repo) return;
  const changed = (repo.files ?? []).length;
  const parts = [
    codicon('git-branch'),
    el('span', null, repo.branch || repo.head || 'HEAD'),
    repo.ahead ? el('span', null, ` ↑${repo.ahead}`) : null,
    repo.behind ? el('span', null, ` ↓${repo.behind}`) : null,
    changed ? el('span', { class: 'git-dot', title: `${changed} archivo(s) con cambios` }, ' ●') : null,
  ];
  item.replaceChildren(...parts.filter((p) => p !== null));
  const upstream = repo.upstream ? ` → ${repo.upstream}` : '';
  const git = repo.env.kind === 'wsl' ? `git de ${repo.env.distro}` : `git de ${hostTexts().label}`;
  item.title = `Rama ${repo.branch || '(HEAD separado)'}${upstream} · ${git}`;
}

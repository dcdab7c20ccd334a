// The version-control area: the side view, the status of the active folder's repository for the
// whole workbench (explorer and tab colours, the branch in the title and status bars), and the
// git commands.

import './scm.css';
import { onEvent } from '../../platform/bridge';
import { debounce } from '../../base/paths';
import { activeDocument, checkExternalChanges } from '../../editor/documents';
import { editor } from '../../editor/editor';
import { registerCommand } from '../../workbench/commands';
import { registerSetup } from '../../workbench/contributions';
import { on } from '../../workbench/events';
import { registerStatusItem } from '../../workbench/statusitems';
import { registerView } from '../../workbench/views';
import { workbench } from '../../workbench/workbench';
import { revertActiveFile, runRemote } from './actions';
import { pickBranch } from './branches';
import { compareWithHead } from './changes';
import { commitChanges, focusCommitBox } from './commit';
import { closeDiff } from './diffview';
import { gitMenu } from './gitmenu';
import { clearHeadCache, updateChangeGutter } from './gutter';
import { showHistory } from './history';
import { onHeadChanged, onStatusApplied, refreshGit, refreshGitSoon, resetForFolder } from './state';
import { updateBranchItem } from './statusitem';
import { createGitView, renderGitView } from './view';

const PERIODIC_REFRESH_MS = 10_000;

registerView({
  id: 'git',
  location: 'sidebar',
  title: 'Control de versiones',
  icon: 'source-control',
  order: 2,
  command: 'git.view',
  badge: 'git-badge',
  actions: [
    { command: 'git.pull', icon: 'arrow-down', title: 'Pull (Ctrl+T)' },
    { command: 'git.push', icon: 'arrow-up', title: 'Push (Ctrl+Shift+K)' },
    { command: 'git.fetch', icon: 'sync', title: 'Fetch' },
    { command: 'git.branches', icon: 'git-branch', title: 'Ramas' },
    { command: 'git.log', icon: 'history', title: 'Historial (Alt+9)' },
    { command: 'git.refresh', icon: 'refresh', title: 'Refrescar' },
  ],
  create: createGitView,
});
registerStatusItem({ id: 'sb-git', align: 'left', order: 5, command: 'git.branches', icon: 'git-branch' });

registerSetup(() => {
  registerCommand('git.view', 'Git: Commit (vista de control de versiones)', focusCommitBox, ['Alt+0']);
  registerCommand('git.commit', 'Git: Commit', () => commitChanges(false));
  registerCommand('git.commitPush', 'Git: Commit y push', () => commitChanges(true));
  registerCommand('git.push', 'Git: Push', () => runRemote('push'), ['Ctrl+Shift+K']);
  registerCommand('git.pull', 'Git: Pull', () => runRemote('pull'), ['Ctrl+T']);
  registerCommand('git.fetch', 'Git: Fetch', () => runRemote('fetch'));
  registerCommand('git.branches', 'Git: Ramas…', pickBranch);
  registerCommand('git.log', 'Git: Historial del repositorio', () => showHistory(), ['Alt+9']);
  registerCommand('git.fileLog', 'Git: Historial del archivo actual', () => {
    const doc = activeDocument();
    return doc?.kind === 'file' ? showHistory(doc.path) : undefined;
  });
  registerCommand('git.diff', 'Git: Comparar archivo actual con HEAD', compareWithHead);
  registerCommand('git.rollback', 'Git: Revertir archivo actual…', revertActiveFile, ['Ctrl+Alt+Z']);
  registerCommand('git.menu', 'Git: Operaciones…', gitMenu, ['Alt+`']);
  registerCommand('git.refresh', 'Git: Refrescar estado', refreshGit);

  onStatusApplied(renderGitView);
  onStatusApplied(updateBranchItem);
  onStatusApplied(() => void updateChangeGutter());
  onHeadChanged(clearHeadCache);
  on('active', () => {
    closeDiff();
    void updateChangeGutter();
  });
  const gutterSoon = debounce(() => void updateChangeGutter(), 300);
  editor.onDidChangeModelContent(gutterSoon);
  on('folder', resetForFolder);
  on('saved', () => refreshGitSoon());
  on('fs-changed', () => refreshGitSoon());
  window.addEventListener('focus', () => refreshGitSoon());
  // Push, pull and fetch run in the run pane: their end is the moment the repository changed.
  onEvent('run:event', (event) => {
    if (event.stream !== 'exit') return;
    refreshGitSoon();
    void checkExternalChanges();
  });
  setInterval(() => {
    if (document.visibilityState === 'visible' && workbench.folder) void refreshGit();
  }, PERIODIC_REFRESH_MS);
  renderGitView();
  updateBranchItem();
});

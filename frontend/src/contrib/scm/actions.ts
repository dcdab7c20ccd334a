// The actions on files of the repository, and the remote operations. Each ends with a fresh
// status, whether it worked or not, so the view never stays on a state that is gone.

import { baseName, errorText, samePath } from '../../base/paths';
import { activeDocument, checkExternalChanges } from '../../editor/documents';
import { GitDiscard, GitInit, GitRemote, GitStage, GitUnstage } from '../../platform/bridge';
import type { GitFile, GitRemoteOperation } from '../../platform/types';
import { askChoice } from '../../ui/modal';
import { notify, statusMessage } from '../../ui/notify';
import { emit } from '../../workbench/events';
import { showRunPane } from '../../workbench/panel';
import { workbench } from '../../workbench/workbench';
import { currentRepo, refreshGit, requireActiveFileRepo, requireRepo } from './state';

export function gitFailure(err: unknown): void {
  notify(`Git:\n${errorText(err)}`, 'error', 8000);
}

export async function runGitAction(operation: Promise<unknown>, message: string): Promise<boolean> {
  let ok = true;
  try {
    await operation;
    statusMessage(message);
  } catch (err) {
    ok = false;
    gitFailure(err);
  }
  await refreshGit();
  return ok;
}

const rels = (files: readonly GitFile[]) => files.map((f) => f.rel);

export async function stageFiles(files: readonly GitFile[]): Promise<void> {
  const repo = requireRepo();
  if (!repo || !files.length) return;
  await runGitAction(GitStage(repo.root, rels(files)), files.length === 1 ? `Preparado ${baseName(files[0]!.rel)}` : `${files.length} archivos preparados`);
}

export async function unstageFiles(files: readonly GitFile[]): Promise<void> {
  const repo = requireRepo();
  if (!repo || !files.length) return;
  await runGitAction(GitUnstage(repo.root, rels(files)), files.length === 1 ? `Quitado del commit ${baseName(files[0]!.rel)}` : `${files.length} archivos quitados del commit`);
}

function discardQuestion(files: readonly GitFile[]): string {
  const fresh = files.filter((f) => f.index === '?' || f.index === 'A').length;
  const what = files.length === 1 ? baseName(files[0]!.rel) : `${files.length} archivos`;
  let text = `Se perderán los cambios de ${what}.`;
  if (fresh) text += files.length === 1 ? '\nEl archivo es nuevo y se eliminará.' : `\n${fresh} archivo(s) nuevo(s) se eliminarán.`;
  return text;
}

export async function discardFiles(files: readonly GitFile[]): Promise<void> {
  const repo = requireRepo();
  if (!repo || !files.length) return;
  const answer = await askChoice('Descartar cambios', discardQuestion(files), [
    { id: 'discard', label: 'Descartar', primary: true },
    { id: 'cancel', label: 'Cancelar' },
  ]);
  if (answer !== 'discard') return;
  await runGitAction(GitDiscard(repo.root, rels(files)), 'Cambios descartados');
  await checkExternalChanges();
  emit('fs-changed', repo.root || workbench.folder);
}

export async function initRepository(): Promise<void> {
  const folder = workbench.folder;
  if (!folder) {
    notify('Abre una carpeta primero.');
    return;
  }
  try {
    await GitInit(folder);
    statusMessage('Repositorio inicializado');
  } catch (err) {
    notify(errorText(err), 'error');
  }
  await refreshGit();
}

export async function revertActiveFile(): Promise<void> {
  const active = requireActiveFileRepo();
  if (!active) return;
  const { doc, repo } = active;
  const entry = (repo.files ?? []).find((f) => samePath(f.path, doc.path));
  if (!entry) {
    notify('El archivo no tiene cambios.');
    return;
  }
  await discardFiles([entry]);
}

/** The output streams into the run pane; the status follows when the run's exit arrives. */
export async function runRemote(operation: GitRemoteOperation): Promise<void> {
  const repo = requireRepo();
  if (!repo) return;
  const publish = operation === 'push' && !repo.upstream;
  if (publish) {
    const answer = await askChoice('Push', `La rama ${repo.branch} no tiene upstream. ¿Publicarla en origin?`, [
      { id: 'publish', label: 'Publicar', primary: true },
      { id: 'cancel', label: 'Cancelar' },
    ]);
    if (answer !== 'publish') return;
  }
  showRunPane();
  try {
    await GitRemote(currentRepo()?.root ?? repo.root, operation, publish);
  } catch (err) {
    notify(errorText(err), 'error');
  }
}

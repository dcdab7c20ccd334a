// The repository status of the active folder, kept current for the whole workbench. Reads never
// overlap: asks that come during one are folded into one more pass, a result for a folder that
// is no longer active is dropped, and a result equal to the last one redraws nothing, so the
// periodic re-read causes no flicker.

import { oneInFlight } from '../../base/oneflight';
import { debounce, errorText } from '../../base/paths';
import { activeDocument } from '../../editor/documents';
import type { FileDocument } from '../../editor/document';
import { GitStatus } from '../../platform/bridge';
import type { Status } from '../../platform/types';
import { notify } from '../../ui/notify';
import { emit } from '../../workbench/events';
import { workbench } from '../../workbench/workbench';
import { gitIndexOf, isRepo, type RepoStatus } from './model';

let repoStatus: RepoStatus = null;
let statusLoaded = false;

const appliedListeners: (() => void)[] = [];
const headListeners: (() => void)[] = [];

export const currentStatus = (): RepoStatus => repoStatus;
export const isStatusLoaded = (): boolean => statusLoaded;

/** The status when the active folder is a repository, else null. */
export function currentRepo(): Status | null {
  return isRepo(repoStatus) ? repoStatus : null;
}

/** Runs after every new status has been stored: the view, the status bar, the gutter. */
export function onStatusApplied(listener: () => void): void {
  appliedListeners.push(listener);
}

/** Runs when the head commit or the branch changed, or the folder did: texts at HEAD are stale. */
export function onHeadChanged(listener: () => void): void {
  headListeners.push(listener);
}

function applyStatus(): void {
  workbench.git = isRepo(repoStatus) ? gitIndexOf(repoStatus) : null;
  for (const listener of appliedListeners) listener();
  emit('git');
}

async function readStatus(folder: string): Promise<RepoStatus> {
  if (!folder) return null;
  try {
    return await GitStatus(folder);
  } catch (err) {
    return { error: errorText(err) };
  }
}

function headOf(status: RepoStatus): string {
  return isRepo(status) ? `${status.head}\n${status.branch}` : '';
}

async function readAndApply(): Promise<void> {
  const folder = workbench.folder;
  const result = await readStatus(folder);
  if (folder !== workbench.folder) return;
  if (statusLoaded && JSON.stringify(result) === JSON.stringify(repoStatus)) return;
  const headMoved = headOf(result) !== headOf(repoStatus);
  repoStatus = result;
  statusLoaded = true;
  if (headMoved) for (const listener of headListeners) listener();
  applyStatus();
}

export const refreshGit = oneInFlight(readAndApply);

export const refreshGitSoon = debounce(() => void refreshGit(), 300);

/** A new active folder: nothing is known of it until its first read ends. */
export function resetForFolder(): void {
  repoStatus = null;
  statusLoaded = false;
  for (const listener of headListeners) listener();
  applyStatus();
  void refreshGit();
}

/** The active file and its repository, for actions on the file; the user is told what is missing. */
export function requireActiveFileRepo(): { doc: FileDocument; repo: Status } | null {
  const doc = activeDocument();
  if (doc?.kind !== 'file') {
    notify('No hay un archivo activo.');
    return null;
  }
  const repo = requireRepo();
  return repo ? { doc, repo } : null;
}

/** Every action but initialising needs a repository; the user is told what is missing. */
export function requireRepo(): Status | null {
  const repo = currentRepo();
  if (repo) return repo;
  notify(workbench.folder ? 'La carpeta no es un repositorio Git.' : 'Abre una carpeta primero.');
  return null;
}

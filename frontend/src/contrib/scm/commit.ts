// The commit box's text and the commit flow: saved documents first, an offer to stage every
// change when nothing is staged, the last subject reused for an amend without a message, and a
// push after it when asked.

import { errorText } from '../../base/paths';
import { saveAllDocuments } from '../../editor/documents';
import { GitCommit, GitLog, GitStage } from '../../platform/bridge';
import { query } from '../../ui/dom';
import { askChoice } from '../../ui/modal';
import { notify, statusMessage } from '../../ui/notify';
import { showView } from '../../workbench/views';
import { gitFailure, runRemote } from './actions';
import { groupsOf } from './model';
import { currentRepo, refreshGit, requireRepo } from './state';

let commitDraft = '';

export const draft = (): string => commitDraft;
export function setDraft(text: string): void {
  commitDraft = text;
}

const messageBox = () => query<HTMLTextAreaElement>('#git-msg');
const amendBox = () => query<HTMLInputElement>('#git-amend');

export function focusCommitBox(): void {
  showView('git');
  messageBox()?.focus();
}

async function lastSubject(root: string): Promise<string> {
  try {
    return (await GitLog(root, '', 1))?.[0]?.subject ?? '';
  } catch {
    return '';
  }
}

/** Stages every change when the user agrees; false stops the commit. */
async function offerStageAll(root: string): Promise<boolean> {
  const changes = groupsOf(currentRepo()?.files ?? []).changes;
  if (!changes.length) {
    notify('No hay cambios para hacer commit.');
    return false;
  }
  const answer = await askChoice('Nada preparado', `No hay cambios preparados. ¿Preparar los ${changes.length} cambios y hacer commit?`, [
    { id: 'stage', label: 'Preparar todo y commit', primary: true },
    { id: 'cancel', label: 'Cancelar' },
  ]);
  if (answer !== 'stage') return false;
  try {
    await GitStage(root, changes.map((f) => f.rel));
    return true;
  } catch (err) {
    gitFailure(err);
    return false;
  }
}

export async function commitChanges(push: boolean): Promise<void> {
  if (!requireRepo()) return;
  const text = (messageBox()?.value ?? commitDraft).trim();
  const amend = amendBox()?.checked ?? false;
  if (!text && !amend) {
    focusCommitBox();
    notify('Escribe el mensaje del commit.');
    return;
  }
  await saveAllDocuments(true);
  await refreshGit();
  const repo = requireRepo();
  if (!repo) return;
  if (!amend && !groupsOf(repo.files ?? []).staged.length && !(await offerStageAll(repo.root))) return;
  const message = text || (await lastSubject(repo.root));
  let report: string;
  try {
    report = await GitCommit(repo.root, message, amend);
  } catch (err) {
    await refreshGit();
    notify(`Commit:\n${errorText(err)}`, 'error', 10000);
    return;
  }
  commitDraft = '';
  const box = messageBox();
  if (box) box.value = '';
  const amendCheck = amendBox();
  if (amendCheck) amendCheck.checked = false;
  statusMessage(report || 'Commit realizado', 5000);
  await refreshGit();
  if (push) await runRemote('push');
}

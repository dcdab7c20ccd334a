// The diffs the workbench offers: a change listed in the view (staged, in the working tree, or
// in conflict), the active document against HEAD with its unsaved text, and what a commit did to
// one file. A version missing at a revision reads as an empty side.

import { baseName, errorText, relativePath, samePath } from '../../base/paths';
import { activeDocument, findDocument } from '../../editor/documents';
import { monaco } from '../../editor/monaco';
import { GitShow, ReadFile } from '../../platform/bridge';
import type { GitFile, LogEntry } from '../../platform/types';
import { notify } from '../../ui/notify';
import { showDiff } from './diffview';
import type { RowKind } from './model';
import { requireActiveFileRepo, requireRepo } from './state';

function diffFailure(err: unknown): void {
  notify(`Diff:\n${errorText(err)}`, 'error');
}

/** The text on disk, or the open document's text with the edits not yet saved. */
async function currentText(file: GitFile): Promise<string> {
  const doc = findDocument(file.path);
  if (doc?.kind === 'file' && !doc.model.isDisposed()) return doc.model.getValue(monaco.editor.EndOfLinePreference.TextDefined);
  return (await ReadFile(file.path)).content;
}

export async function openChange(file: GitFile, kind: RowKind): Promise<void> {
  const repo = requireRepo();
  if (!repo) return;
  const show = (revision: string, rel: string) => GitShow(repo.root, revision, rel);
  try {
    if (kind === 'index') {
      const [left, right] = await Promise.all([
        file.index === 'A' ? '' : show('HEAD', file.origRel ?? file.rel),
        file.index === 'D' ? '' : show('', file.rel),
      ]);
      showDiff({ path: file.path, title: baseName(file.rel), detail: 'Preparado', left, right, leftLabel: 'HEAD', rightLabel: 'Índice', file, kind });
      return;
    }
    const conflict = kind === 'conflict';
    const [left, right] = await Promise.all([
      file.index === '?' ? '' : show(conflict ? 'HEAD' : '', file.rel),
      file.work === 'D' ? '' : currentText(file),
    ]);
    showDiff({
      path: file.path,
      title: baseName(file.rel),
      detail: conflict ? 'Conflicto' : 'Cambios',
      left,
      right,
      leftLabel: conflict ? 'HEAD' : 'Índice',
      rightLabel: 'Disco',
      file,
      kind: conflict ? undefined : 'work',
    });
  } catch (err) {
    diffFailure(err);
  }
}

export async function compareWithHead(): Promise<void> {
  const active = requireActiveFileRepo();
  if (!active) return;
  const { doc, repo } = active;
  const rel = relativePath(repo.root, doc.path).replace(/\\/g, '/');
  const entry = (repo.files ?? []).find((f) => samePath(f.path, doc.path));
  try {
    const left = entry?.index === '?' ? '' : await GitShow(repo.root, 'HEAD', entry?.origRel ?? rel);
    const right = doc.model.getValue(monaco.editor.EndOfLinePreference.TextDefined);
    showDiff({ path: doc.path, title: baseName(doc.path), detail: 'Archivo actual', left, right, leftLabel: 'HEAD', rightLabel: 'Editor' });
  } catch (err) {
    diffFailure(err);
  }
}

export async function showCommitFileDiff(root: string, commit: LogEntry, file: GitFile): Promise<void> {
  try {
    const [left, right] = await Promise.all([
      file.index === 'A' ? '' : GitShow(root, `${commit.hash}^`, file.origRel ?? file.rel).catch(() => ''),
      file.index === 'D' ? '' : GitShow(root, commit.hash, file.rel),
    ]);
    showDiff({
      path: file.path,
      title: baseName(file.rel),
      detail: `${commit.short} · ${commit.subject}`,
      left,
      right,
      leftLabel: `${commit.short}^`,
      rightLabel: commit.short,
    });
  } catch (err) {
    diffFailure(err);
  }
}

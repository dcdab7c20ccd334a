// History pick lists: the last commits of the repository or of one file (across renames), then
// the files of the chosen commit, then the diff of one of them.

import { baseName, errorText, relativePath } from '../../base/paths';
import { fuzzyMatch } from '../../base/fuzzy';
import { GitCommitFiles, GitLog } from '../../platform/bridge';
import type { GitFile, LogEntry } from '../../platform/types';
import { fileIcon } from '../../ui/fileicon';
import { notify } from '../../ui/notify';
import { quickPick, type PickItem } from '../../ui/quickpick';
import { showCommitFileDiff } from './changes';
import { statusName } from './model';
import { requireRepo } from './state';

const HISTORY_LENGTH = 300;

interface CommitItem extends PickItem {
  commit: LogEntry;
}

interface FileItem extends PickItem {
  file: GitFile;
}

export async function showHistory(path?: string): Promise<void> {
  const repo = requireRepo();
  if (!repo) return;
  const rel = path ? relativePath(repo.root, path).replace(/\\/g, '/') : '';
  let commits: LogEntry[];
  try {
    commits = (await GitLog(repo.root, rel, HISTORY_LENGTH)) ?? [];
  } catch (err) {
    notify(errorText(err), 'error');
    return;
  }
  if (!commits.length) {
    notify('Todavía no hay commits.');
    return;
  }
  const chosen = await quickPick<CommitItem>({
    placeholder: rel ? `Historial de ${baseName(rel)}` : 'Historial del repositorio',
    source: (text) =>
      commits.flatMap((commit) => {
        if (!fuzzyMatch(text, `${commit.subject} ${commit.author} ${commit.short}`)) return [];
        const match = fuzzyMatch(text, commit.subject);
        return [{
          label: commit.subject,
          idx: match?.positions,
          icon: 'git-commit',
          detail: `${commit.short} · ${commit.author} · ${commit.date}`,
          commit,
        }];
      }),
  });
  if (!chosen) return;
  const commit = chosen.commit;
  let files: GitFile[];
  try {
    files = (await GitCommitFiles(repo.root, commit.hash)) ?? [];
  } catch (err) {
    notify(errorText(err), 'error');
    return;
  }
  // A file's history opens the file at once, under whichever name it had in that commit.
  const own = rel ? files.find((f) => f.rel === rel || f.origRel === rel) : undefined;
  const only = files.length === 1 ? files[0] : undefined;
  const direct = own ?? only;
  if (direct) {
    await showCommitFileDiff(repo.root, commit, direct);
    return;
  }
  const file = await quickPick<FileItem>({
    placeholder: `${commit.short} · ${commit.subject}`,
    source: (text) =>
      files.flatMap((f) => {
        const match = fuzzyMatch(text, f.rel);
        return match ? [{ label: baseName(f.rel), iconEl: fileIcon(baseName(f.rel)), detail: `${statusName(f.index)} · ${f.rel}`, file: f }] : [];
      }),
  });
  if (file) await showCommitFileDiff(repo.root, commit, file.file);
}

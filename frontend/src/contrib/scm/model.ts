// What a repository status means for the page, without touching it: the letters' names, the
// colour class of a file, the groups the view lists, and the index the explorer and the tabs
// colour their names from.

import { dirName, isUnder, pathKey } from '../../base/paths';
import type { GitFile, Status } from '../../platform/types';
import type { GitIndex } from '../../workbench/workbench';

/** A failed status read keeps its text; null means no folder, or no repository there. */
export type RepoStatus = Status | { error: string } | null;

export function isRepo(status: RepoStatus): status is Status {
  return status !== null && !('error' in status) && Boolean(status.root);
}

export const statusNames: Record<string, string> = {
  M: 'Modificado',
  A: 'Añadido',
  D: 'Eliminado',
  R: 'Renombrado',
  C: 'Copiado',
  U: 'Conflicto',
  '?': 'Sin seguimiento',
  T: 'Tipo cambiado',
};

export const statusName = (letter: string): string => statusNames[letter] ?? letter;

export function gitStatusClass(file: GitFile): string {
  if (file.conflict) return 'git-conf';
  if (file.index === '?') return 'git-new';
  if (file.index === 'A' || file.work === 'A') return 'git-add';
  if (file.index === 'D' || file.work === 'D') return 'git-del';
  return 'git-mod';
}

export type RowKind = 'conflict' | 'index' | 'work';

export interface Groups {
  conflicts: GitFile[];
  staged: GitFile[];
  changes: GitFile[];
}

/** A file staged and changed again since is in both of the last two groups. */
export function groupsOf(files: readonly GitFile[]): Groups {
  return {
    conflicts: files.filter((f) => f.conflict),
    staged: files.filter((f) => !f.conflict && f.index !== '.' && f.index !== '?'),
    changes: files.filter((f) => !f.conflict && f.work !== '.'),
  };
}

/** The letter a row shows: untracked files read "U", as in the other editors users know. */
export function rowCode(file: GitFile, kind: RowKind): string {
  const code = kind === 'index' ? file.index : kind === 'conflict' ? 'U' : file.work;
  return code === '?' ? 'U' : code;
}

export function rowTooltip(file: GitFile, kind: RowKind): string {
  const letter = kind === 'index' ? file.index : kind === 'conflict' ? 'U' : file.work;
  const renamed = file.origRel ? ` (antes ${file.origRel})` : '';
  return `${file.rel}${renamed} · ${statusName(letter)}`;
}

/** Folders are marked from each file up to the root; a folder already marked ends the climb. */
export function gitIndexOf(status: Status): GitIndex {
  const files = new Map<string, string>();
  const dirs = new Set<string>();
  const root = status.root;
  for (const file of status.files ?? []) {
    files.set(pathKey(file.path), gitStatusClass(file));
    let dir = dirName(file.path);
    while (isUnder(dir, root)) {
      const key = pathKey(dir);
      if (dirs.has(key)) break;
      dirs.add(key);
      if (pathKey(dir) === pathKey(root) || dirName(dir) === dir) break;
      dir = dirName(dir);
    }
  }
  return { status, files, dirs };
}

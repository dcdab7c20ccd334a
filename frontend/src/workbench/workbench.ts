// The page's one shared state object: views read it; they talk to each other through the
// events in events.ts.

import { pathKey } from '../base/paths';
import type { Env, Settings, Status } from '../platform/types';

export interface GitIndex {
  status: Status;
  files: Map<string, string>; // pathKey of an absolute path -> decoration class
  dirs: Set<string>; // pathKeys of folders holding changed files
}

export interface Workbench {
  folders: string[];
  folder: string;
  env: Env;
  settings: Settings | null;
  paths: { settings: string; snippets: string };
  recent: string[];
  distros: string[];
  git: GitIndex | null;
}

export const workbench: Workbench = {
  folders: [],
  folder: '',
  env: { kind: 'windows', distro: '' },
  settings: null,
  paths: { settings: '', snippets: '' },
  recent: [],
  distros: [],
  git: null,
};

/** The version-control class for a path ("" when none): files by path, folders holding changes. */
export function gitDecoration(path: string, isFolder = false): string {
  const git = workbench.git;
  if (!git) return '';
  const key = pathKey(path);
  if (isFolder) return git.dirs.has(key) ? 'git-dir' : '';
  return git.files.get(key) ?? '';
}

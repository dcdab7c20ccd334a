// The page's one shared state object and its publish/subscribe hub: views read the state and
// talk to each other through topics, never through each other's internals.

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

type Handler = (...args: any[]) => void;
const topics = new Map<string, Handler[]>();

/** Handlers run synchronously, in subscription order, with the published arguments. */
export function subscribe(topic: string, handler: Handler): void {
  const list = topics.get(topic);
  if (list) list.push(handler);
  else topics.set(topic, [handler]);
}

/** True when some view listens to the topic: menus offer only what some view will carry out. */
export function hasSubscribers(topic: string): boolean {
  return (topics.get(topic)?.length ?? 0) > 0;
}

export function publish(topic: string, ...args: unknown[]): void {
  for (const handler of topics.get(topic) ?? []) handler(...args);
}

/** The version-control class for a path ("" when none): files by path, folders holding changes. */
export function gitDecoration(path: string, isFolder = false): string {
  const git = workbench.git;
  if (!git) return '';
  const key = pathKey(path);
  if (isFolder) return git.dirs.has(key) ? 'git-dir' : '';
  return git.files.get(key) ?? '';
}

// Rules about project folders that need no page: the window title, the project widget, the
// recent list, and the environment a project's path shows with.

import { baseName, pathKey, shareDistro } from './paths';
import type { Env } from '../platform/types';

export const RECENT_LIMIT = 12;

export function windowTitle(folders: readonly string[], active: string): string {
  if (folders.length > 1) return `talvoro (${folders.length} proyectos)`;
  if (active) return `${baseName(active)} — talvoro`;
  return 'talvoro';
}

export function projectWidgetText(folders: readonly string[], active: string): string {
  if (!active) return 'Sin proyecto';
  const others = folders.filter((f) => pathKey(f) !== pathKey(active)).length;
  return others > 0 && folders.length > 1 ? `${baseName(active)} (+${others})` : baseName(active);
}

/** The recent list with `path` first: each folder once, however it is spelt, at most 12 entries. */
export function withRecent(recent: readonly string[], path: string): string[] {
  const key = pathKey(path);
  return [path, ...recent.filter((p) => pathKey(p) !== key)].slice(0, RECENT_LIMIT);
}

/** The environment a path shows with: its own distribution on a share, else the selected one. */
export function envOfPath(path: string, selected: Env): Env {
  const distro = shareDistro(path);
  return distro ? { kind: 'wsl', distro } : selected;
}

/** The part of a name to pre-select when renaming: up to the last dot, unless it leads. */
export function renameSelection(name: string): [number, number] {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? [0, dot] : [0, name.length];
}

/** The separator a path uses: Windows and share paths take "\", host POSIX paths "/". */
export function separatorOf(path: string): string {
  return path.includes('\\') || !path.includes('/') ? '\\' : '/';
}

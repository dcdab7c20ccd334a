// Rules about project folders that need no page: the window title, the project widget, the
// recent list, and which WSL distribution a share path belongs to.

import { baseName } from './paths';
import type { Env } from '../platform/types';

export const RECENT_LIMIT = 12;

export function windowTitle(folders: readonly string[], active: string): string {
  if (folders.length > 1) return `talvoro (${folders.length} proyectos)`;
  if (active) return `${baseName(active)} — talvoro`;
  return 'talvoro';
}

export function projectWidgetText(folders: readonly string[], active: string): string {
  if (!active) return 'Sin proyecto';
  const others = folders.filter((f) => f.toLowerCase() !== active.toLowerCase()).length;
  return others > 0 && folders.length > 1 ? `${baseName(active)} (+${others})` : baseName(active);
}

/** The recent list with `path` first: no case-insensitive duplicates, at most 12 entries. */
export function withRecent(recent: readonly string[], path: string): string[] {
  const lower = path.toLowerCase();
  return [path, ...recent.filter((p) => p.toLowerCase() !== lower)].slice(0, RECENT_LIMIT);
}

/** True for paths on a WSL share (either spelling, any case). */
export function isWslPath(path: string): boolean {
  return /^\\\\wsl/i.test(path);
}

const SHARE = /^\\\\wsl(?:\.localhost|\$)\\([^\\]+)(?:\\|$)/i;

/** The distribution of a share path, "" for anything else. */
export function shareDistro(path: string): string {
  return SHARE.exec(path)?.[1] ?? '';
}

/** The environment a path shows with: its own distribution on a share, else the selected one. */
export function envOfPath(path: string, selected: Env): Env {
  const distro = /^\\\\wsl(?:\.localhost|\$)\\([^\\]+)\\/i.exec(path)?.[1];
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

/** True when `path` is `root` or lies below it (letter case ignored). */
export function isUnder(path: string, root: string): boolean {
  const p = path.toLowerCase();
  const r = root.toLowerCase().replace(/[\\/]+$/, '');
  return p === r || p.startsWith(`${r}\\`) || p.startsWith(`${r}/`);
}

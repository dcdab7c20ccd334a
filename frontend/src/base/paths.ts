// Path and text helpers shared by every view, and the one home of path identity. Paths may be
// Windows drive paths, share paths (WSL's among them) or POSIX paths: both separators count, and
// letter case is ignored where the file system ignores it, on drives and shares only. On Linux
// /tmp/A.txt and /tmp/a.txt are two files.

import { hostTexts } from './machine';
import type { Env } from '../platform/types';

/** The last part of a path, trailing separators ignored. */
export function baseName(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, '');
  const cut = Math.max(trimmed.lastIndexOf('\\'), trimmed.lastIndexOf('/'));
  return trimmed.slice(cut + 1);
}

/** The path without its last part; the path itself when there is no parent to strip. */
export function dirName(path: string): string {
  const cut = Math.max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
  return cut <= 0 ? path : path.slice(0, cut);
}

/** The path below `root` (one leading separator removed), or the path unchanged when outside. */
export function relativePath(root: string, path: string): string {
  if (!root || !isUnder(path, root)) return path;
  const rest = path.slice(root.length);
  return rest.startsWith('\\') || rest.startsWith('/') ? rest.slice(1) : rest;
}

/** A drive path ("C:\\…", "c:/…") or a share path ("\\\\server\\…", WSL's shares too). */
function caseFolded(path: string): boolean {
  return /^[a-z]:/i.test(path) || path.startsWith('\\\\');
}

/**
 * What makes two spellings of a path the same file: drive and share paths ignore letter case
 * and take either separator; every other path is its own key.
 */
export function pathKey(path: string): string {
  return caseFolded(path) ? path.toLowerCase().replace(/\//g, '\\') : path;
}

export function samePath(a: string, b: string): boolean {
  return pathKey(a) === pathKey(b);
}

/** True when `path` is `root` or lies below it. */
export function isUnder(path: string, root: string): boolean {
  const p = pathKey(path);
  const r = pathKey(root).replace(/[\\/]+$/, '');
  return p === r || p.startsWith(`${r}\\`) || p.startsWith(`${r}/`);
}

/** A WSL distribution's share: "\\\\wsl.localhost\\NAME" or the older "\\\\wsl$\\NAME", any case. */
const WSL_SHARE = /^\\\\wsl(?:\.localhost|\$)\\([^\\]+)(?:\\|$)/i;

/** The distribution of a share path, "" for anything else. */
export function shareDistro(path: string): string {
  return WSL_SHARE.exec(path)?.[1] ?? '';
}

/** True for paths on a WSL share. */
export function isWslPath(path: string): boolean {
  return shareDistro(path) !== '';
}

/** The path inside the distribution of a share path ("/" for the share's root); null for other paths. */
export function shareRest(path: string): string | null {
  const m = WSL_SHARE.exec(path);
  if (!m) return null;
  const rest = path.slice(m[0].length).replace(/\\/g, '/');
  return `/${rest}`;
}

/** The text of a failure: bound calls fail with the back end's error text. */
export function errorText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message || String(err);
  if (err && typeof err === 'object' && 'message' in err && typeof err.message === 'string' && err.message) {
    return err.message;
  }
  return String(err);
}

/** Runs `fn` once, with the last call's arguments, `delay` ms after the last of a burst of calls. */
export function debounce<A extends unknown[]>(fn: (...args: A) => void, delay: number): (...args: A) => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return (...args: A) => {
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      fn(...args);
    }, delay);
  };
}

export function envLabel(env: Env | null | undefined): string {
  return env?.kind === 'wsl' ? `WSL: ${env.distro}` : hostTexts().label;
}

export function sameEnv(a: Env, b: Env): boolean {
  return a.kind === b.kind && (a.kind !== 'wsl' || a.distro === b.distro);
}

// Path and text helpers shared by every view. Paths may be Windows paths or WSL share paths, so
// both separators count and comparisons ignore letter case.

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
  if (!root || !path.toLowerCase().startsWith(root.toLowerCase())) return path;
  const rest = path.slice(root.length);
  return rest.startsWith('\\') || rest.startsWith('/') ? rest.slice(1) : rest;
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

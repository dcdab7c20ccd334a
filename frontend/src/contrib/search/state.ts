// The search view's state: what is on screen and what the user did to it. A result is kept
// with the query that produced it, so a replacement replaces what the user sees even after the
// input was typed over.

import type { Query, SearchResult } from '../../platform/types';
import type { SearchOptions } from './replacement';

export interface Shown {
  result: SearchResult;
  query: Query;
}

export const HISTORY_LIMIT = 30;

export const state = {
  options: { caseSensitive: false, wholeWord: false, regex: false } as SearchOptions,
  shown: null as Shown | null,
  /** Paths whose matches are hidden. */
  collapsed: new Set<string>(),
  /** `path:line:col` of matches the user removed. */
  dismissed: new Set<string>(),
  /** The latest search; answers of older ones are dropped. It doubles as the back end's generation. */
  generation: 0,
  history: [] as string[],
  historyAt: -1,
};

export const matchKey = (path: string, line: number, col: number) => `${path}:${line}:${col}`;

/** A number above every earlier one, also above those of an earlier page the back end may still run. */
export function nextGeneration(): number {
  state.generation = Math.max(Date.now(), state.generation + 1);
  return state.generation;
}

/** Records a searched pattern: most recent first, no duplicates, at most the limit. */
export function remember(history: string[], pattern: string): string[] {
  if (!pattern) return history;
  return [pattern, ...history.filter((p) => p !== pattern)].slice(0, HISTORY_LIMIT);
}

// Ranking of quick open's file list. How well the pattern names the file itself counts first
// (typing a file's name should find that file), the fuzzy score of the whole path second.

import { foldUnits, fuzzyMatch } from './fuzzy';
import { relativePath } from './paths';

export interface FileHit {
  path: string;
  /** The path below the folder, "/" separated. */
  rel: string;
  positions: number[];
}

export const FILE_LIMIT = 60;

/** 0 exact name (with or without its extension), 1 name prefix, 2 inside the name, 3 the rest. */
export function nameTier(pattern: string, name: string): number {
  const p = foldUnits(pattern);
  const n = foldUnits(name);
  const dot = n.lastIndexOf('.');
  if (n === p || (dot > 0 && n.slice(0, dot) === p)) return 0;
  if (n.startsWith(p)) return 1;
  if (n.includes(p)) return 2;
  return 3;
}

/** Files whose path below `root` matches, best first, at most FILE_LIMIT. */
export function rankFiles(pattern: string, root: string, files: readonly string[]): FileHit[] {
  const hits: (FileHit & { tier: number; score: number })[] = [];
  for (const path of files) {
    const rel = relativePath(root, path).replace(/\\/g, '/');
    const m = fuzzyMatch(pattern, rel);
    if (!m) continue;
    const nameStart = rel.lastIndexOf('/') + 1;
    const name = rel.slice(nameStart);
    const tier = nameTier(pattern, name);
    // A hit inside the name is shown there, not where the greedy match happened to land.
    const at = nameStart + foldUnits(name).indexOf(foldUnits(pattern));
    const positions = tier < 3 ? Array.from({ length: pattern.length }, (_, i) => at + i) : m.positions;
    hits.push({ path, rel, positions, tier, score: m.score });
  }
  hits.sort((a, b) => a.tier - b.tier || b.score - a.score);
  return hits.slice(0, FILE_LIMIT).map(({ path, rel, positions }) => ({ path, rel, positions }));
}

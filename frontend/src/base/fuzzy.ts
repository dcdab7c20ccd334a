// Fuzzy matching for pick lists: greedy from the left, rewarding consecutive characters, word
// starts and matches inside the file name; shorter texts win ties.

export interface FuzzyMatch {
  score: number;
  positions: number[];
}

const WORD_BREAKS = new Set(['/', '\\', '_', '-', '.', ' ', '\t']);

function startsWord(text: string, i: number): boolean {
  if (i === 0) return true;
  const prev = text[i - 1]!;
  if (WORD_BREAKS.has(prev)) return true;
  const c = text[i]!;
  return c >= 'A' && c <= 'Z' && prev >= 'a' && prev <= 'z';
}

/**
 * The text folded one UTF-16 unit at a time, so that every index in it is the same index in the
 * text: whole-string lower-casing turns "İ" into two units and would shift every later position.
 */
export function foldUnits(text: string): string {
  let folded = '';
  for (let i = 0; i < text.length; i++) {
    const unit = text[i]!;
    const lower = unit.toLowerCase();
    folded += lower.length === 1 ? lower : unit;
  }
  return folded;
}

/** The match of `pattern` in `text`, or null when some pattern character is not found in order. */
export function fuzzyMatch(pattern: string, text: string): FuzzyMatch | null {
  if (pattern === '') return { score: 0, positions: [] };
  const p = foldUnits(pattern);
  const t = foldUnits(text);
  const nameStart = Math.max(text.lastIndexOf('/'), text.lastIndexOf('\\')) + 1;
  const positions: number[] = [];
  let score = 0;
  let pi = 0;
  for (let i = 0; i < t.length && pi < p.length; i++) {
    if (t[i] !== p[pi]) continue;
    let bonus = 1;
    if (positions.length > 0 && positions[positions.length - 1] === i - 1) bonus += 5;
    if (startsWord(text, i)) bonus += 4;
    if (i >= nameStart) bonus += 2;
    score += bonus;
    positions.push(i);
    pi++;
  }
  if (pi < p.length) return null;
  return { score: score - 0.01 * text.length, positions };
}

/** The label cut into runs of highlighted and plain characters. */
export function highlightRuns(label: string, positions: readonly number[]): { text: string; hit: boolean }[] {
  const hits = new Set(positions);
  const runs: { text: string; hit: boolean }[] = [];
  for (let i = 0; i < label.length; i++) {
    const hit = hits.has(i);
    const last = runs[runs.length - 1];
    if (last && last.hit === hit) last.text += label[i];
    else runs.push({ text: label[i]!, hit });
  }
  return runs;
}

// One result out of the answers of every project folder. Nested folders find the same file
// twice; it is kept once, compared by path identity (exact on Linux, folded on drive and share
// paths), and counted once.

import { pathKey } from '../../base/paths';
import type { FileResult, SearchResult } from '../../platform/types';

/** The folders' answers in folder order; a folder that failed gives null. */
export function mergeResults(answers: readonly (SearchResult | null)[]): SearchResult {
  const seen = new Set<string>();
  const files: FileResult[] = [];
  let total = 0;
  let scanned = 0;
  let truncated = false;
  for (const answer of answers) {
    if (!answer) continue;
    scanned += answer.scanned;
    truncated ||= answer.truncated;
    for (const file of answer.files ?? []) {
      const key = pathKey(file.path);
      if (seen.has(key)) continue;
      seen.add(key);
      files.push(file);
      total += file.matches?.length ?? 0;
    }
  }
  return { files: files.length ? files : null, total, truncated, scanned };
}

// The change marks beside the line numbers of the active document, against its text at HEAD.
// The committed text is read once per file and kept until the head or the branch moves; typing
// only recomputes the comparison, and an update overtaken by a newer one is dropped.

import { isUnder, pathKey, relativePath, samePath } from '../../base/paths';
import { activeDocument } from '../../editor/documents';
import { editor } from '../../editor/editor';
import { monaco } from '../../editor/monaco';
import { GitShow } from '../../platform/bridge';
import { editorLines, lineChangeMarks, textLines, type LineMark } from './marks';
import { currentRepo } from './state';

/** Longer documents get no marks: the comparison would cost more than a keystroke may. */
export const GUTTER_LINE_LIMIT = 30_000;

export const GUTTER_MEASURE = 'talvoro.gutter';

const headCache = new Map<string, Promise<string[] | null>>();
let decorations: monaco.editor.IEditorDecorationsCollection | null = null;
let updateNumber = 0;

export function clearHeadCache(): void {
  headCache.clear();
}

const STYLES: Record<LineMark['kind'], { className: string; color: string }> = {
  mod: { className: 'tv-git-mod', color: '#6897bb' },
  add: { className: 'tv-git-add', color: '#629755' },
  del: { className: 'tv-git-del', color: '#c75450' },
};

function decoration(mark: LineMark): monaco.editor.IModelDeltaDecoration {
  const style = STYLES[mark.kind];
  return {
    range: new monaco.Range(mark.line, 1, mark.line, 1),
    options: {
      isWholeLine: true,
      linesDecorationsClassName: mark.atEnd ? `${style.className} tv-git-del-end` : style.className,
      overviewRuler: { color: style.color, position: monaco.editor.OverviewRulerLane.Left },
    },
  };
}

/** The committed lines, split once per file and head. */
function headLines(root: string, rel: string): Promise<string[] | null> {
  const key = pathKey(`${root}/${rel}`);
  let lines = headCache.get(key);
  if (!lines) {
    lines = GitShow(root, 'HEAD', rel).then(textLines, () => null);
    headCache.set(key, lines);
  }
  return lines;
}

export async function updateChangeGutter(): Promise<void> {
  decorations ??= editor.createDecorationsCollection();
  const doc = activeDocument();
  const number = ++updateNumber;
  const repo = currentRepo();
  if (doc?.kind !== 'file' || !repo || !isUnder(doc.path, repo.root)) {
    decorations.clear();
    return;
  }
  const entry = (repo.files ?? []).find((f) => samePath(f.path, doc.path));
  if (entry?.index === '?') {
    decorations.clear();
    return;
  }
  const rel = entry?.origRel ?? relativePath(repo.root, doc.path).replace(/\\/g, '/');
  const head = await headLines(repo.root, rel);
  if (number !== updateNumber || activeDocument() !== doc) return;
  const model = doc.model;
  if (head === null || model.isDisposed() || model.getLineCount() > GUTTER_LINE_LIMIT) {
    decorations.clear();
    return;
  }
  const start = performance.now();
  const current = editorLines(model.getLinesContent());
  decorations.set(lineChangeMarks(head, current, model.getLineCount()).map(decoration));
  // Runs after a pause in typing but on the typing thread: its cost shows in the browser's
  // performance timeline, where bench/scmview reads it.
  performance.measure(GUTTER_MEASURE, { start });
}

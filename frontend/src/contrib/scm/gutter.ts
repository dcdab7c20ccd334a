// The change marks beside the line numbers of the active document, against its text at HEAD.
// The committed text is read once per file and kept until the head or the branch moves; typing
// only recomputes the comparison, and an update overtaken by a newer one is dropped.

import { isUnder, pathKey, relativePath, samePath } from '../../base/paths';
import { activeDocument } from '../../editor/documents';
import { editor } from '../../editor/editor';
import { monaco } from '../../editor/monaco';
import { GitShow } from '../../platform/bridge';
import { changeMarks, type LineMark } from './marks';
import { currentRepo } from './state';

/** Longer documents get no marks: the comparison would cost more than a keystroke may. */
export const GUTTER_LINE_LIMIT = 30_000;

const headCache = new Map<string, Promise<string | null>>();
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

function headText(root: string, rel: string): Promise<string | null> {
  const key = pathKey(`${root}/${rel}`);
  let text = headCache.get(key);
  if (!text) {
    text = GitShow(root, 'HEAD', rel).catch(() => null);
    headCache.set(key, text);
  }
  return text;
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
  const text = await headText(repo.root, rel);
  if (number !== updateNumber || activeDocument() !== doc) return;
  const model = doc.model;
  if (text === null || model.isDisposed() || model.getLineCount() > GUTTER_LINE_LIMIT) {
    decorations.clear();
    return;
  }
  const current = model.getValue(monaco.editor.EndOfLinePreference.LF);
  decorations.set(changeMarks(text, current, model.getLineCount()).map(decoration));
}

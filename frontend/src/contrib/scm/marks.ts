// Which lines of a document differ from the committed text: added, modified, or the place of a
// deletion. A changed block comes from the line diff as a removal followed by an addition and is
// marked as modified lines.

import { diffLines } from 'diff';

export type MarkKind = 'mod' | 'add' | 'del';

export interface LineMark {
  line: number;
  kind: MarkKind;
  /** A deletion of lines that followed the document's last line. */
  atEnd?: boolean;
}

function normalised(text: string): string {
  const lf = text.replace(/\r\n/g, '\n');
  return lf && !lf.endsWith('\n') ? `${lf}\n` : lf;
}

export function changeMarks(headText: string, currentText: string, lineCount: number): LineMark[] {
  const parts = diffLines(normalised(headText), normalised(currentText));
  const marks: LineMark[] = [];
  let line = 1;
  const mark = (kind: MarkKind, count: number) => {
    for (let i = 0; i < count; i++) marks.push({ line: line + i, kind });
    line += count;
  };
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i]!;
    const count = part.count ?? 0;
    if (part.removed) {
      const next = parts[i + 1];
      if (next?.added) {
        mark('mod', next.count ?? 0);
        i++;
      } else if (line > lineCount) {
        marks.push({ line: Math.max(1, lineCount), kind: 'del', atEnd: true });
      } else {
        marks.push({ line, kind: 'del' });
      }
    } else if (part.added) {
      mark('add', count);
    } else {
      line += count;
    }
  }
  return marks;
}

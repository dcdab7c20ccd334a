// Which lines of a document differ from the committed text: added, modified, or the place of a
// deletion. A changed block comes from the line diff as a removal followed by an addition and is
// marked as modified lines.

import { diffArrays } from 'diff';

export type MarkKind = 'mod' | 'add' | 'del';

export interface LineMark {
  line: number;
  kind: MarkKind;
  /** A deletion of lines that followed the document's last line. */
  atEnd?: boolean;
}

/**
 * A text's lines as the line diff sees them: CRLF read as LF, and a final line break ending the
 * last line rather than starting an empty one.
 */
export function textLines(text: string): string[] {
  const lines = text.split(/\r?\n/);
  if (lines.at(-1) === '') lines.pop();
  return lines;
}

/** The editor's lines (no line ends) as `textLines` would give them for its text. */
export function editorLines(lines: string[]): string[] {
  return lines.at(-1) === '' ? lines.slice(0, -1) : lines;
}

export function changeMarks(headText: string, currentText: string, lineCount: number): LineMark[] {
  return lineChangeMarks(textLines(headText), textLines(currentText), lineCount);
}

/**
 * The same comparison as jsdiff's line diff of the two texts, made on their lines: the editor
 * hands its lines over without joining 30,000 of them into one text to be split again, and the
 * committed side is split once per file, not on every key.
 */
export function lineChangeMarks(head: readonly string[], current: readonly string[], lineCount: number): LineMark[] {
  // What both ends share needs no diff: typing changes a few lines in the middle of thousands.
  let prefix = 0;
  while (prefix < head.length && prefix < current.length && head[prefix] === current[prefix]) prefix++;
  let suffix = 0;
  while (suffix < head.length - prefix && suffix < current.length - prefix
    && head[head.length - 1 - suffix] === current[current.length - 1 - suffix]) suffix++;
  const parts = diffArrays(head.slice(prefix, head.length - suffix), current.slice(prefix, current.length - suffix));
  const marks: LineMark[] = [];
  let line = prefix + 1;
  const mark = (kind: MarkKind, count: number) => {
    for (let i = 0; i < count; i++) marks.push({ line: line + i, kind });
    line += count;
  };
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i]!;
    const count = part.count ?? part.value.length;
    if (part.removed) {
      const next = parts[i + 1];
      if (next?.added) {
        mark('mod', next.count ?? next.value.length);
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

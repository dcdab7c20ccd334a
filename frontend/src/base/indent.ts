// A file's own indentation, read from its content when it is opened: a file that is already
// indented keeps its style whatever the settings say, so that editing a tab-indented script or
// a two-space JSON file does not mix in another style.

export interface Indentation {
  insertSpaces: boolean;
  /** The width of one level for space indentation; absent for tabs (the setting's width shows them). */
  tabSize?: number;
}

const LINES_READ = 10000;
const WIDTHS = [2, 4, 8, 3, 6, 5, 7];

/** The indentation the text uses, or null when no line is indented. */
export function detectIndentation(text: string): Indentation | null {
  let tabLines = 0;
  let spaceLines = 0;
  const steps = new Map<number, number>();
  let previous = 0;
  let read = 0;
  let start = 0;
  while (start <= text.length && read < LINES_READ) {
    let end = text.indexOf('\n', start);
    if (end < 0) end = text.length;
    const line = text.slice(start, end);
    start = end + 1;
    read++;
    let spaces = 0;
    while (spaces < line.length && line[spaces] === ' ') spaces++;
    const rest = line.slice(spaces).replace(/\r$/, '');
    if (rest.trim() === '') continue;
    if (rest[0] === '\t') {
      if (spaces === 0) tabLines++;
      continue;
    }
    // The " * " lines of block comments sit one column in and say nothing about the style.
    if (rest[0] === '*') continue;
    if (spaces > 0) spaceLines++;
    const step = Math.abs(spaces - previous);
    if (step > 1 && step <= 8) steps.set(step, (steps.get(step) ?? 0) + 1);
    previous = spaces;
  }
  if (tabLines === 0 && spaceLines === 0) return null;
  if (tabLines >= spaceLines) return { insertSpaces: false };
  let best = 0;
  let bestCount = 0;
  for (const width of WIDTHS) {
    const count = steps.get(width) ?? 0;
    if (count > bestCount) {
      best = width;
      bestCount = count;
    }
  }
  return best ? { insertSpaces: true, tabSize: best } : { insertSpaces: true };
}

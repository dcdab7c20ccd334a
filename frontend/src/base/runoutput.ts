// Program output as the run panel shows it: terminal escape sequences removed, and the file
// references of compiler and interpreter messages found so that each becomes a link.

// Control sequences (ESC "[" parameters, intermediates, one final byte) and operating-system
// commands (ESC "]" up to BEL).
const ESCAPES = /\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b\][^\x07]*\x07/g;

export function stripEscapes(text: string): string {
  return text.replace(ESCAPES, '');
}

export interface FileReference {
  file: string;
  line: number;
  /** 1-based as printed; absent when the message names none. */
  column?: number;
}

export type OutputPiece = { text: string; ref?: FileReference };

// Tried at each position in this order: a path with a line (and column), a PHP error message,
// a PHP stack-trace entry.
const REFERENCE = new RegExp(
  [
    String.raw`((?:[A-Za-z]:[\\/]|\\\\|\/|\.{1,2}[\\/])?[\w.\-\\/]*?[\w\-]+\.(?:go|java|php|phtml|sh|bash|json|ya?ml)):(\d+)(?::(\d+))?`,
    String.raw`in ((?:[A-Za-z]:)?[^\s]+\.php) on line (\d+)`,
    String.raw`((?:[A-Za-z]:)?[^\s(]+\.php)\((\d+)\)`,
  ].join('|'),
  'g',
);

/** The text cut into plain stretches and references; joined again, the pieces are the text. */
export function splitReferences(text: string): OutputPiece[] {
  const pieces: OutputPiece[] = [];
  let at = 0;
  for (const m of text.matchAll(REFERENCE)) {
    const start = m.index!;
    if (start > at) pieces.push({ text: text.slice(at, start) });
    const ref: FileReference =
      m[1] !== undefined ? { file: m[1], line: Number(m[2]), ...(m[3] !== undefined ? { column: Number(m[3]) } : {}) }
      : m[4] !== undefined ? { file: m[4], line: Number(m[5]) }
      : { file: m[6]!, line: Number(m[7]) };
    pieces.push({ text: m[0], ref });
    at = start + m[0].length;
  }
  if (at < text.length) pieces.push({ text: text.slice(at) });
  return pieces;
}

/** "Proceso terminado con código 2 (0.35 s)": how a run's end reads in the panel. */
export function exitLine(code: number, millis: number): string {
  return `\nProceso terminado con código ${code} (${(millis / 1000).toFixed(2)} s)\n`;
}

/** Whether a reference's path is absolute for the host it was printed on. */
export function isAbsoluteReference(file: string): boolean {
  return /^[A-Za-z]:[\\/]/.test(file) || file.startsWith('\\\\') || file.startsWith('/');
}

/** The reference's path below the run folder, without one leading "./" or ".\". */
export function relativeReference(file: string): string {
  return file.replace(/^\.[\\/]/, '');
}

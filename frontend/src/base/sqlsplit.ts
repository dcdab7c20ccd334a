// Splitting SQL text into statements by dialect, without a parser: one scan that knows where
// strings, quoted names, comments and dollar-quoted bodies begin and end, so a ";" inside any
// of them never ends a statement.

export type SqlDialect = 'mysql' | 'postgres' | 'sqlite' | 'sqlserver';

export interface Statement {
  text: string;
  /** Offset of the first character of `text` in the scanned text. */
  start: number;
  /** `start` + the length of `text`. */
  end: number;
}

/** How far after a "$" a dollar-quote tag may end. */
const DOLLAR_TAG_REACH = 64;
const DOLLAR_TAG = /^\$(?:[A-Za-z_]\w*)?\$/;

function lineEnd(text: string, from: number): number {
  const nl = text.indexOf('\n', from);
  return nl < 0 ? text.length : nl + 1;
}

function blockEnd(text: string, from: number): number {
  const close = text.indexOf('*/', from + 2);
  return close < 0 ? text.length : close + 2;
}

/** Where a run opened by `quote` at `from` ends (just past its closing quote). */
function quotedEnd(text: string, from: number, quote: string, backslashEscapes: boolean): number {
  let i = from + 1;
  while (i < text.length) {
    const ch = text[i]!;
    if (backslashEscapes && ch === '\\') {
      i += 2;
      continue;
    }
    if (ch === quote) {
      if (text[i + 1] === quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    i++;
  }
  return text.length;
}

/**
 * Where the comment, quoted run or dollar-quoted body starting at `i` ends, or -1 when none
 * starts there.
 */
function skipAt(text: string, i: number, dialect: SqlDialect): number {
  const ch = text[i]!;
  const next = text[i + 1];
  if (ch === '-' && next === '-') return lineEnd(text, i);
  if (ch === '#' && dialect === 'mysql') return lineEnd(text, i);
  if (ch === '/' && next === '*') return blockEnd(text, i);
  if (ch === "'") {
    // An E'…' string of PostgreSQL takes backslash escapes; so does every MySQL string.
    const escaped = dialect === 'mysql' || (dialect === 'postgres' && /[eE]/.test(text[i - 1] ?? '') && !/\w/.test(text[i - 2] ?? ''));
    return quotedEnd(text, i, ch, escaped);
  }
  if (ch === '"') return quotedEnd(text, i, ch, dialect === 'mysql');
  if (ch === '`') return quotedEnd(text, i, ch, false);
  if (ch === '[' && dialect === 'sqlserver') return quotedEnd(text, i, ']', false);
  if (ch === '$' && dialect === 'postgres' && !/\w/.test(text[i - 1] ?? '')) {
    const tag = DOLLAR_TAG.exec(text.slice(i, i + DOLLAR_TAG_REACH))?.[0];
    if (!tag) return -1;
    const close = text.indexOf(tag, i + tag.length);
    return close < 0 ? text.length : close + tag.length;
  }
  return -1;
}

/** The text with its comments blanked out (same length), strings and names kept. */
function withoutComments(text: string, dialect: SqlDialect): string {
  let out = '';
  let i = 0;
  while (i < text.length) {
    const end = skipAt(text, i, dialect);
    if (end < 0) {
      out += text[i];
      i++;
      continue;
    }
    const piece = text.slice(i, end);
    const comment = piece.startsWith('--') || piece.startsWith('/*') || (dialect === 'mysql' && piece.startsWith('#'));
    out += comment ? piece.replace(/[^\n]/g, ' ') : piece;
    i = end;
  }
  return out;
}

export function splitStatements(text: string, dialect: SqlDialect): Statement[] {
  const statements: Statement[] = [];
  let begin = 0;
  const close = (stop: number) => {
    const piece = text.slice(begin, stop);
    if (withoutComments(piece, dialect).trim()) {
      const lead = piece.length - piece.trimStart().length;
      const trimmed = piece.trim();
      statements.push({ text: trimmed, start: begin + lead, end: begin + lead + trimmed.length });
    }
  };
  let i = 0;
  while (i < text.length) {
    const end = skipAt(text, i, dialect);
    if (end >= 0) {
      i = end;
      continue;
    }
    if (text[i] === ';') {
      close(i);
      begin = i + 1;
    }
    i++;
  }
  close(text.length);
  return statements;
}

/**
 * The statement the cursor is in: one whose range holds the offset (the place just after it or
 * its semicolon counts), else the last one starting before it, else the first.
 */
export function statementAtOffset(statements: Statement[], offset: number): Statement | undefined {
  const inside = statements.find((s) => s.start <= offset && offset <= s.end + 1);
  if (inside) return inside;
  const before = statements.filter((s) => s.start < offset);
  return before[before.length - 1] ?? statements[0];
}

const LEADING_COMMENT = /^\s*(?:--[^\n]*(?:\n|$)|#[^\n]*(?:\n|$)|\/\*[\s\S]*?(?:\*\/|$))/;

/** The text without the comments and white space it begins with. */
export function stripLeadingComments(text: string): string {
  let rest = text;
  for (let m = LEADING_COMMENT.exec(rest); m && m[0].length; m = LEADING_COMMENT.exec(rest)) rest = rest.slice(m[0].length);
  return rest.trimStart();
}

/** Whether the statement changes the catalogue, so the tree's lists of it are stale. */
export function changesCatalogue(text: string): boolean {
  return /^(create|drop|alter|rename|truncate)\b/i.test(stripLeadingComments(text));
}

/** An identifier quoted for the dialect, inner quote characters doubled. */
export function quoteIdentifier(dialect: SqlDialect, name: string): string {
  if (dialect === 'mysql') return `\`${name.replaceAll('`', '``')}\``;
  if (dialect === 'sqlserver') return `[${name.replaceAll(']', ']]')}]`;
  return `"${name.replaceAll('"', '""')}"`;
}

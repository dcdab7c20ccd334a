// Whether a query reads one table in a way whose result can be written back: which table, and
// whether each result column is that table's column under its own name. An alias or an
// expression would make an edit land on another column than the one shown, so those make the
// result read-only.

import { stripLeadingComments } from './sqlsplit';

export interface TableRef {
  /** "" when the query names none. */
  schema: string;
  table: string;
}

const NAME = '(`[^`]*`|"[^"]*"|\\[[^\\]]*\\]|[\\w$]+)';
const FROM_TABLE = new RegExp(`\\bfrom\\s+${NAME}(?:\\s*\\.\\s*${NAME})?\\s*(,)?`, 'i');
const FORBIDDEN = /\b(join|union|intersect|except|group\s+by|having|distinct)\b/i;

function unquote(name: string): string {
  return /^[`"[]/.test(name) ? name.slice(1, -1) : name;
}

/** The one table a query reads, or null when it reads none, several, or combines rows. */
export function detectSingleTable(sql: string): TableRef | null {
  const text = stripLeadingComments(sql);
  if (!/^select\b/i.test(text) || FORBIDDEN.test(text)) return null;
  if ((text.match(/\bfrom\b/gi) ?? []).length !== 1) return null;
  const m = FROM_TABLE.exec(text);
  if (!m || m[3]) return null;
  return m[2] ? { schema: unquote(m[1]!), table: unquote(m[2]) } : { schema: '', table: unquote(m[1]!) };
}

/** The select list's items, split at top-level commas. */
function selectItems(text: string): string[] {
  const body = (/^select\s+([\s\S]*?)\s+from\b/i.exec(text)?.[1] ?? '').replace(/^top\s+\d+\s+/i, '');
  const items: string[] = [];
  let depth = 0;
  let quote = '';
  let current = '';
  for (const ch of body) {
    if (quote) {
      if (ch === quote) quote = '';
    } else if (ch === '"' || ch === '`' || ch === "'") {
      quote = ch;
    } else if (ch === '[') {
      quote = ']';
    } else if (ch === '(') {
      depth++;
    } else if (ch === ')') {
      depth--;
    } else if (ch === ',' && depth === 0) {
      items.push(current.trim());
      current = '';
      continue;
    }
    current += ch;
  }
  items.push(current.trim());
  return items;
}

const BARE_COLUMN = new RegExp(`^(?:${NAME}\\s*\\.\\s*)?(?:${NAME}|\\*)$`);

/**
 * Why the select list keeps the result from being edited ("" when it does not): every item
 * must be "*" or a column of the table under its own name, optionally qualified by the table.
 */
export function selectListReason(sql: string, table: TableRef): string {
  const text = stripLeadingComments(sql);
  for (const item of selectItems(text)) {
    const m = BARE_COLUMN.exec(item);
    const qualifier = m?.[1] ? unquote(m[1]) : '';
    if (!m || (qualifier && qualifier.toLowerCase() !== table.table.toLowerCase())) {
      return `solo lectura: «${item}» no es una columna de ${table.table} sin alias ni expresión`;
    }
  }
  return '';
}

// Text forms of query result cells: for the clipboard (tab-separated, as spreadsheets paste it),
// for CSV files, and the order of a sorted column.

export type CellValue = string | null;

/** "" for null; a JSON string when the value would break the row or the line; else the value. */
export function tsvValue(value: CellValue): string {
  if (value === null) return '';
  return /[\t\r\n]/.test(value) ? JSON.stringify(value) : value;
}

/** "" for null; quoted with inner quotes doubled when a spreadsheet would split it; else the value. */
export function csvValue(value: CellValue): string {
  if (value === null) return '';
  return /[",\n\r;]/.test(value) ? `"${value.replaceAll('"', '""')}"` : value;
}

/** Lines of a header and rows, each line ended by a line feed. */
export function csvText(columns: string[], rows: CellValue[][]): string {
  return [columns, ...rows].map((r) => `${r.map(csvValue).join(',')}\n`).join('');
}

export function tsvText(columns: string[], rows: CellValue[][]): string {
  return [columns, ...rows].map((r) => r.map(tsvValue).join('\t')).join('\n');
}

function numeric(value: string): boolean {
  return value.trim() !== '' && Number.isFinite(Number(value));
}

/**
 * The order of two cells of a column sorted in `dir` (+1 ascending, -1 descending): numbers by
 * value, other text by the locale; null after everything else whichever the direction.
 */
export function compareCells(a: CellValue, b: CellValue, dir: 1 | -1): number {
  if (a === null || b === null) return a === b ? 0 : a === null ? 1 : -1;
  const order = numeric(a) && numeric(b) ? Number(a) - Number(b) : a.localeCompare(b);
  return order * dir;
}

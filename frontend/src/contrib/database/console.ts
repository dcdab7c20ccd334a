// SQL documents and their connections: which connection a SQL file runs on (the status-bar item
// shows and changes it), each connection's console file, and the statements to run from the
// cursor, the selection, the whole file or a table of the tree.

import { baseName, errorText, pathKey } from '../../base/paths';
import { quoteIdentifier, splitStatements, statementAtOffset } from '../../base/sqlsplit';
import type { Statement } from '../../base/sqlsplit';
import { DBConsole, DBFileConnection, DBSetFileConnection } from '../../platform/bridge';
import type { Conn } from '../../platform/types';
import { activeDocument, openDocument } from '../../editor/documents';
import type { Document } from '../../editor/documents';
import { editor } from '../../editor/editor';
import { codicon } from '../../ui/dom';
import { host } from '../../ui/hosts';
import { notify } from '../../ui/notify';
import { quickPick } from '../../ui/quickpick';
import { runStatements } from './results';
import { queryRowLimit } from './resultstate';
import type { RunStatement } from './resultstate';
import { connectionAddress, connectionById, db, dialectOf, driverInfo, selectedConnectionId } from './state';

export const SQL_LANGUAGES = ['sql', 'mysql', 'pgsql', 'redshift'];
const GENERATED_LIMIT = 100;

const fileConnections = new Map<string, string>();

export function isSqlDocument(doc: Document | null): boolean {
  return !!doc && doc.kind === 'file' && !doc.model.isDisposed() && SQL_LANGUAGES.includes(doc.model.getLanguageId());
}

/** The connection a SQL file runs on, "" when none or when it was deleted since. */
export async function fileConnection(doc: Document): Promise<string> {
  const key = pathKey(doc.path);
  let id = fileConnections.get(key);
  if (id === undefined) {
    id = await DBFileConnection(doc.path).catch(() => '');
    fileConnections.set(key, id ?? '');
  }
  return id && connectionById(id) ? id : '';
}

export async function pickConnection(placeholder: string): Promise<Conn | undefined> {
  if (!db.connectionList.length) {
    notify('Crea una conexión primero (vista Base de datos → +).');
    return undefined;
  }
  const choice = await quickPick({
    placeholder,
    source: (text) =>
      db.connectionList
        .filter((c) => c.name.toLowerCase().includes(text.toLowerCase()))
        .map((c) => ({
          label: c.name,
          detail: `${driverInfo[c.driver].label} · ${connectionAddress(c)}`,
          icon: 'database',
          key: db.connectedIds.has(c.id) ? 'conectada' : undefined,
          id: c.id,
        })),
  });
  return choice ? connectionById(choice.id) : undefined;
}

export async function pickFileConnection(doc: Document | null = activeDocument()): Promise<string | undefined> {
  if (!doc || !isSqlDocument(doc)) return undefined;
  const conn = await pickConnection(`Conexión para ${baseName(doc.path)}`);
  if (!conn) return undefined;
  fileConnections.set(pathKey(doc.path), conn.id);
  try {
    await DBSetFileConnection(doc.path, conn.id);
  } catch (err) {
    notify(errorText(err), 'error');
  }
  void updateDbStatusItem(doc);
  return conn.id;
}

export async function updateDbStatusItem(doc: Document | null = activeDocument()): Promise<void> {
  const item = host('sb-db');
  if (!doc || !isSqlDocument(doc)) {
    item.hidden = true;
    return;
  }
  const id = await fileConnection(doc);
  if (activeDocument() !== doc) return;
  const conn = id ? connectionById(id) : undefined;
  item.hidden = false;
  item.replaceChildren(codicon('database'), conn ? conn.name : 'Sin conexión');
  item.title = conn ? 'Conexión de este archivo SQL (clic para cambiar)' : 'Elegir la conexión donde ejecutar este archivo';
}

export async function openConsole(id = selectedConnectionId()): Promise<Document | null> {
  if (!id) id = (await pickConnection('Conexión de la consola'))?.id ?? '';
  if (!id) return null;
  try {
    const path = await DBConsole(id);
    fileConnections.set(pathKey(path), id);
    const doc = await openDocument(path);
    if (!doc) return null;
    const model = doc.model;
    const end = model.getFullModelRange().getEndPosition();
    editor.setPosition(end);
    editor.revealPosition(end);
    void updateDbStatusItem(doc);
    return doc;
  } catch (err) {
    notify(errorText(err), 'error');
    return null;
  }
}

async function documentConnection(): Promise<{ doc: Document; conn: Conn } | undefined> {
  const doc = activeDocument();
  if (!doc || !isSqlDocument(doc)) {
    notify('Abre un archivo .sql o una consola de base de datos.');
    return undefined;
  }
  const id = (await fileConnection(doc)) || (await pickFileConnection(doc));
  const conn = id ? connectionById(id) : undefined;
  return conn ? { doc, conn } : undefined;
}

export async function runStatementAtCursor(): Promise<void> {
  const found = await documentConnection();
  if (!found) return;
  const { doc, conn } = found;
  const model = doc.model;
  const selection = editor.getSelection();
  let statements: Statement[];
  if (selection && !selection.isEmpty()) {
    const base = model.getOffsetAt(selection.getStartPosition());
    statements = splitStatements(model.getValueInRange(selection), dialectOf(conn)).map((s) => ({ ...s, start: s.start + base, end: s.end + base }));
  } else {
    const offset = model.getOffsetAt(editor.getPosition() ?? { lineNumber: 1, column: 1 });
    const one = statementAtOffset(splitStatements(model.getValue(), dialectOf(conn)), offset);
    statements = one ? [one] : [];
  }
  if (!statements.length) {
    notify('No hay ninguna sentencia SQL en el cursor.');
    return;
  }
  await runStatements(conn.id, statements, model);
}

export async function runSqlFile(): Promise<void> {
  const found = await documentConnection();
  if (!found) return;
  const statements = splitStatements(found.doc.model.getValue(), dialectOf(found.conn));
  if (!statements.length) {
    notify('El archivo no tiene sentencias SQL.');
    return;
  }
  await runStatements(found.conn.id, statements, found.doc.model);
}

export function qualifiedName(conn: Conn, schema: string, table: string): string {
  const quoted = quoteIdentifier(dialectOf(conn), table);
  if (conn.driver === 'sqlite' && schema === 'main') return quoted;
  return `${quoteIdentifier(dialectOf(conn), schema)}.${quoted}`;
}

export function selectStatement(conn: Conn, schema: string, table: string, limit: number): string {
  const name = qualifiedName(conn, schema, table);
  return conn.driver === 'sqlserver' ? `SELECT TOP ${limit} * FROM ${name}` : `SELECT * FROM ${name} LIMIT ${limit}`;
}

export async function viewTableData(id: string, schema: string, table: string): Promise<void> {
  const conn = connectionById(id);
  if (!conn) return;
  const text = selectStatement(conn, schema, table, queryRowLimit);
  const statement: RunStatement = { text, start: 0, end: text.length, source: { schema, table } };
  await runStatements(id, [statement]);
}

export async function generateSelect(id: string, schema: string, table: string): Promise<void> {
  const conn = connectionById(id);
  const doc = conn ? await openConsole(id) : null;
  if (!conn || !doc) return;
  const model = doc.model;
  const last = model.getLineCount();
  const lead = model.getLineContent(last).trim() ? '\n' : '';
  const text = `${lead}${selectStatement(conn, schema, table, GENERATED_LIMIT)};\n`;
  const end = model.getFullModelRange().getEndPosition();
  model.pushEditOperations([], [{ range: { startLineNumber: end.lineNumber, startColumn: end.column, endLineNumber: end.lineNumber, endColumn: end.column }, text }], () => null);
  const line = last + (lead ? 1 : 0);
  editor.setPosition({ lineNumber: line, column: 1 });
  editor.revealLineInCenter(line);
  editor.focus();
}

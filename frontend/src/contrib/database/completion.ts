// Completion in SQL documents from the linked connection's catalogue: tables of the current
// schema and of every schema the tree has loaded, their columns once known, and keywords.

import { DBColumns, DBSchemas, DBTables } from '../../platform/bridge';
import type { Column, Schemas, Table } from '../../platform/types';
import { documents } from '../../editor/documents';
import { monaco } from '../../editor/monaco';
import { fileConnection, isSqlDocument, SQL_LANGUAGES } from './console';
import { renderDbTree } from './tree';
import { db, keyParts, treeKey } from './state';

const SQL_KEYWORDS = (
  'SELECT FROM WHERE AND OR NOT NULL IS IN LIKE BETWEEN EXISTS ORDER BY GROUP HAVING LIMIT OFFSET JOIN LEFT RIGHT ' +
  'INNER OUTER FULL CROSS ON AS DISTINCT UNION ALL INSERT INTO VALUES UPDATE SET DELETE CREATE TABLE VIEW INDEX DROP ' +
  'ALTER ADD COLUMN PRIMARY KEY FOREIGN REFERENCES DEFAULT CASE WHEN THEN ELSE END COUNT SUM AVG MIN MAX COALESCE ASC ' +
  'DESC TRUNCATE BEGIN COMMIT ROLLBACK WITH'
).split(' ');

interface FoundTable extends Table {
  schema: string;
}

async function cached<T>(key: string, load: () => Promise<T>): Promise<T> {
  const hit = db.treeCache.get(key) as T | undefined;
  if (hit) return hit;
  const value = await load();
  db.treeCache.set(key, value as never);
  return value;
}

async function tablesOf(id: string): Promise<FoundTable[]> {
  const schemas = await cached<Schemas>(treeKey('c', id), async () => {
    const answer = await DBSchemas(id);
    db.connectedIds.add(id);
    renderDbTree();
    return answer;
  });
  await cached(treeKey('s', id, schemas.current), async () => (await DBTables(id, schemas.current)) ?? []);
  const found: FoundTable[] = [];
  for (const [key, value] of db.treeCache) {
    const [kind, owner, schema] = keyParts(key);
    if (kind === 's' && owner === id) for (const t of value as Table[]) found.push({ ...t, schema: schema! });
  }
  return found;
}

async function provide(model: monaco.editor.ITextModel, position: monaco.Position): Promise<monaco.languages.CompletionList> {
  const doc = documents.find((d) => d.model === model) ?? null;
  const id = doc && isSqlDocument(doc) ? await fileConnection(doc) : '';
  const word = model.getWordUntilPosition(position);
  const range = { startLineNumber: position.lineNumber, endLineNumber: position.lineNumber, startColumn: word.startColumn, endColumn: word.endColumn };
  const before = model.getLineContent(position.lineNumber).slice(0, word.startColumn - 1);
  const qualifier = /([\w$]+)\.$/.exec(before)?.[1];
  const kinds = monaco.languages.CompletionItemKind;
  const tables = id ? await tablesOf(id).catch(() => []) : [];
  if (qualifier) {
    const table = tables.find((t) => t.name.toLowerCase() === qualifier.toLowerCase());
    if (table) {
      const columns = await cached<Column[]>(treeKey('t', id, table.schema, table.name), async () => (await DBColumns(id, table.schema, table.name)) ?? []).catch(() => []);
      return { suggestions: columns.map((c) => ({ label: c.name, insertText: c.name, kind: kinds.Field, detail: c.type, range })) };
    }
  }
  const suggestions: monaco.languages.CompletionItem[] = tables.map((t) => ({
    label: t.name,
    insertText: t.name,
    kind: t.kind === 'view' ? kinds.Interface : kinds.Struct,
    detail: `${t.kind === 'view' ? 'vista' : 'tabla'} · ${t.schema}`,
    sortText: `1${t.name}`,
    range,
  }));
  for (const t of tables) {
    const columns = db.treeCache.get(treeKey('t', id, t.schema, t.name)) as Column[] | undefined;
    for (const c of columns ?? []) {
      suggestions.push({ label: c.name, insertText: c.name, kind: kinds.Field, detail: `${t.name}.${c.name} · ${c.type}`, sortText: `0${c.name}`, range });
    }
  }
  if (!qualifier) for (const k of SQL_KEYWORDS) suggestions.push({ label: k, insertText: k, kind: kinds.Keyword, sortText: `2${k}`, range });
  return { suggestions };
}

export function registerSqlCompletion(): void {
  for (const language of SQL_LANGUAGES) {
    monaco.languages.registerCompletionItemProvider(language, { triggerCharacters: ['.'], provideCompletionItems: provide });
  }
}

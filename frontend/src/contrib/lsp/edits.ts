// Workspace edits from servers, and the editor models of files they name that are not open.

import { ReadFile } from '../../platform/bridge';
import { detectLanguage } from '../../editor/languages';
import { monaco } from '../../editor/monaco';

interface TextEdit {
  range: { start: { line: number; character: number }; end: { line: number; character: number } };
  newText: string;
}

interface WorkspaceEdit {
  changes?: Record<string, TextEdit[]>;
  documentChanges?: { textDocument?: { uri: string }; edits?: TextEdit[]; kind?: string }[];
}

export function toEditorRange(r: TextEdit['range']): monaco.Range {
  return new monaco.Range(r.start.line + 1, r.start.character + 1, r.end.line + 1, r.end.character + 1);
}

export function toEditorEdits(edits: readonly TextEdit[] | null | undefined): monaco.languages.TextEdit[] {
  return (edits ?? []).map((e) => ({ range: toEditorRange(e.range), text: e.newText }));
}

/** The documents a workspace edit names, each with its text edits in order. */
export function editsByDocument(edit: unknown): Map<string, TextEdit[]> {
  const byUri = new Map<string, TextEdit[]>();
  const add = (uri: string, edits: TextEdit[] | undefined) => byUri.set(uri, [...(byUri.get(uri) ?? []), ...(edits ?? [])]);
  const e = (edit ?? {}) as WorkspaceEdit;
  for (const [uri, edits] of Object.entries(e.changes ?? {})) add(uri, edits);
  // File creations, renames and deletions carry a kind and no text document: not applied.
  for (const change of e.documentChanges ?? []) if (change.textDocument?.uri) add(change.textDocument.uri, change.edits);
  return byUri;
}

/** Applies a workspace edit to the editor's models; true when every document had one. */
export function applyWorkspaceEdit(edit: unknown): boolean {
  let all = true;
  for (const [uri, edits] of editsByDocument(edit)) {
    const model = monaco.editor.getModel(monaco.Uri.parse(uri));
    if (!model) {
      all = false;
      continue;
    }
    model.pushStackElement();
    model.pushEditOperations([], edits.map((e) => ({ range: toEditorRange(e.range), text: e.newText })), () => null);
    model.pushStackElement();
  }
  return all;
}

/** The file behind a file URI, with a lower-case drive letter raised. */
export function uriPath(uri: monaco.Uri): string {
  return uri.fsPath.replace(/^([a-z]):/, (_, d: string) => `${d.toUpperCase()}:`);
}

/** Makes an editor model for every file URI without one, so results in closed files can be shown. */
export async function ensureModels(uris: readonly string[]): Promise<void> {
  const languages = monaco.languages.getLanguages();
  for (const text of new Set(uris)) {
    const uri = monaco.Uri.parse(text);
    if (uri.scheme !== 'file' || monaco.editor.getModel(uri)) continue;
    try {
      const path = uriPath(uri);
      const file = await ReadFile(path);
      if (!monaco.editor.getModel(uri)) monaco.editor.createModel(file.content, detectLanguage(path, file.content, languages), uri);
    } catch {
      // A file that cannot be read is simply not shown.
    }
  }
}

// Diagnostics of the language servers: kept per document, shown as the editor's markers of the
// owner "lsp", and counted for the problems badge.

import { monaco } from '../../editor/monaco';
import { markerSeverity, type Diagnostic } from './protocol';

const OWNER = 'lsp';

interface Stored {
  language: string;
  diagnostics: Diagnostic[];
}

const store = new Map<string, Stored>();
let changed: () => void = () => undefined;

/** Who redraws what depends on the diagnostics (the problems badge). */
export function onDiagnosticsChanged(listener: () => void): void {
  changed = listener;
}

export const normalUri = (uri: string): string => monaco.Uri.parse(uri).toString();

export function diagnosticsOf(uri: string): Diagnostic[] {
  return store.get(normalUri(uri))?.diagnostics ?? [];
}

export function toMarker(d: Diagnostic): monaco.editor.IMarkerData {
  const code = d.code;
  return {
    severity: markerSeverity(d.severity) as monaco.MarkerSeverity,
    message: d.message,
    source: d.source,
    code: code === undefined || code === null ? undefined
      : typeof code === 'object' ? { value: String(code.value), target: monaco.Uri.parse(code.target) } : String(code),
    startLineNumber: d.range.start.line + 1,
    startColumn: d.range.start.character + 1,
    endLineNumber: d.range.end.line + 1,
    endColumn: d.range.end.character + 1,
    tags: d.tags as monaco.MarkerTag[] | undefined,
  };
}

/** Puts the stored diagnostics of a model's document on it as markers. */
export function showDiagnostics(model: monaco.editor.ITextModel): void {
  monaco.editor.setModelMarkers(model, OWNER, diagnosticsOf(model.uri.toString()).map(toMarker));
}

export function removeMarkers(model: monaco.editor.ITextModel): void {
  monaco.editor.setModelMarkers(model, OWNER, []);
}

export function setDiagnostics(language: string, uri: string, diagnostics: Diagnostic[]): void {
  const key = normalUri(uri);
  store.set(key, { language, diagnostics });
  const model = monaco.editor.getModel(monaco.Uri.parse(key));
  if (model) showDiagnostics(model);
  changed();
}

/** Forgets the diagnostics of one language, or of all when none is named. */
export function clearDiagnostics(language?: string): void {
  for (const [uri, entry] of [...store]) {
    if (language !== undefined && entry.language !== language) continue;
    store.delete(uri);
    const model = monaco.editor.getModel(monaco.Uri.parse(uri));
    if (model) removeMarkers(model);
  }
  changed();
}

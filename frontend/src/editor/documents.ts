// Documents: one per tab, each an editor model plus what the workbench must know about the
// file behind it. Opening, activating, closing, the save pipeline, auto-save, the check for
// files changed outside the editor, and the dirty flag the back end uses to guard closing.

import { oneInFlight } from '../base/oneflight';
import { Format, ModTime, ReadFile, SaveAsDialog, SetDirty, WriteFile } from '../platform/bridge';
import { editor } from './editor';
import { nativeOrOwn, pickSaveTarget } from '../ui/folderpicker';
import { imageModelUri } from '../base/imageuri';
import { detectIndentation } from '../base/indent';
import { isDirty, type Document, type FileDocument } from './document';
import { detectLanguage, languageLabel } from './languages';
import { askChoice } from '../ui/modal';
import { monaco } from './monaco';
import { notify, statusMessage } from '../ui/notify';
import { baseName, dirName, errorText, isUnder, isWslPath, samePath } from '../base/paths';
import { provideEditorArea } from '../workbench/editorarea';
import { emit, on } from '../workbench/events';
import { workbench } from '../workbench/workbench';
import type { Settings } from '../platform/types';

export type { Document, FileDocument } from './document';
export { isDirty } from './document';

export const documents: Document[] = [];
let active: Document | null = null;
// File documents by last activation, most recent first; the active one leads while it is active.
const recentPaths: string[] = [];

const IMAGE_EXTENSIONS = ['.png', '.jpg', '.jpeg', '.gif', '.webp', '.svg', '.bmp', '.ico', '.avif'];

const RECENT_FILES_LIMIT = 30;

/** The files last activated, most recent first, without the active document: the places to go. */
export function recentFiles(): string[] {
  const current = active?.kind === 'file' ? active.path : null;
  return recentPaths.filter((p) => current === null || !samePath(p, current)).slice(0, RECENT_FILES_LIMIT);
}

export function activeDocument(): Document | null {
  return active;
}

/** The file documents with unsaved changes, in tab order. */
export const unsaved = (): FileDocument[] => files().filter(isDirty);
const files = (): FileDocument[] => documents.filter((d) => d.kind === 'file');

export const findDocument = (path: string) => documents.find((d) => samePath(d.path, path)) ?? null;
const languages = () => monaco.languages.getLanguages();

// ---- dirty flag ----------------------------------------------------------------------------

let reportedDirty = false;

/** Tells the back end when the presence of unsaved file documents changes, and only then. */
export function updateDirtyFlag(): void {
  const dirty = unsaved().length > 0;
  if (dirty === reportedDirty) return;
  reportedDirty = dirty;
  SetDirty(dirty).catch((err) => console.warn('SetDirty:', errorText(err)));
}

function marksChanged(doc: FileDocument): void {
  emit('marks', doc);
  updateDirtyFlag();
}

// ---- per-language options and settings -----------------------------------------------------

export function applyModelOptions(doc: Document): void {
  const s = workbench.settings;
  if (!s || doc.model.isDisposed()) return;
  const lang = s.languages?.[doc.model.getLanguageId()];
  const own = doc.kind === 'file' ? doc.indent : null;
  doc.model.updateOptions({
    tabSize: own?.tabSize ?? (lang?.tabSize ? lang.tabSize : s.editor.tabSize),
    insertSpaces: own ? own.insertSpaces : (lang?.insertSpaces ?? s.editor.insertSpaces),
    trimAutoWhitespace: true,
  });
}

function applySettings(s: Settings): void {
  const theme = s.editor.theme || 'talvoro-dark';
  try {
    monaco.editor.setTheme(theme);
  } catch {
    monaco.editor.setTheme('vs-dark');
  }
  document.body.classList.toggle('light', theme === 'talvoro-light' || theme === 'vs');
  editor.updateOptions({
    fontFamily: s.editor.fontFamily || undefined,
    fontSize: s.editor.fontSize || 14,
    fontLigatures: s.editor.fontLigatures,
    wordWrap: (s.editor.wordWrap || 'off') as 'off',
    minimap: { enabled: s.editor.minimap },
    renderWhitespace: (s.editor.renderWhitespace || 'selection') as 'selection',
    stickyScroll: { enabled: s.editor.stickyScroll },
    bracketPairColorization: { enabled: s.editor.bracketPairColorization },
  });
  for (const doc of documents) applyModelOptions(doc);
}

// ---- opening -------------------------------------------------------------------------------

function newModel(text: string, language: string, uri: monaco.Uri): monaco.editor.ITextModel {
  monaco.editor.getModel(uri)?.dispose();
  return monaco.editor.createModel(text, language, uri);
}

function insertAfterActive(doc: Document): void {
  const at = active ? documents.indexOf(active) : -1;
  if (at < 0) documents.push(doc);
  else documents.splice(at + 1, 0, doc);
}

export interface Position {
  line: number;
  col: number;
  len: number;
}

/** Opens (or re-activates) the document of a file; null when the file cannot be read. */
export async function openDocument(path: string, position?: Position): Promise<Document | null> {
  let doc = findDocument(path);
  if (!doc && IMAGE_EXTENSIONS.some((e) => path.toLowerCase().endsWith(e))) {
    doc = { kind: 'image', path, model: newModel('', 'plaintext', imageModelUri(path)), viewState: null };
    insertAfterActive(doc);
  }
  if (!doc) {
    let file;
    try {
      file = await ReadFile(path);
    } catch (err) {
      notify(`No se pudo abrir ${baseName(path)}:\n${errorText(err)}`, 'error');
      return null;
    }
    doc = findDocument(path);
    if (!doc) {
      const model = newModel(file.content, detectLanguage(path, file.content, languages()), monaco.Uri.file(path));
      model.setEOL(file.eol === '\r\n' ? monaco.editor.EndOfLineSequence.CRLF : monaco.editor.EndOfLineSequence.LF);
      doc = {
        kind: 'file', path, model, savedVersion: model.getAlternativeVersionId(), bom: file.bom, modTime: file.modTime,
        viewState: null, conflict: false, indent: detectIndentation(file.content),
      };
      applyModelOptions(doc);
      insertAfterActive(doc);
    }
  }
  activateDocument(doc);
  if (position) {
    const range = new monaco.Range(position.line, position.col + 1, position.line, position.col + 1 + position.len);
    editor.setSelection(range);
    editor.revealRangeInCenterIfOutsideViewport(range, monaco.editor.ScrollType.Smooth);
    editor.focus();
  }
  return doc;
}

/** A read-only tab; an existing one with the same title is re-activated with the new content. */
export function openVirtualDocument(title: string, content: string, language: string): Document {
  const uri = monaco.Uri.parse(`talvoro:/${encodeURIComponent(title)}`);
  const path = uri.toString();
  let doc = findDocument(path);
  if (!doc) {
    const model = newModel(content, language, uri);
    doc = { kind: 'read-only', path, title, model, viewState: null };
    documents.push(doc);
  } else if (doc.model.getValue() !== content) {
    // A log shown again shows what it holds now.
    doc.model.setValue(content);
  }
  activateDocument(doc);
  return doc;
}

export function activateDocument(doc: Document): void {
  if (active && active !== doc && !active.model.isDisposed()) active.viewState = editor.saveViewState();
  active = doc;
  editor.setModel(doc.model);
  editor.updateOptions({ readOnly: doc.kind !== 'file' });
  if (doc.viewState) editor.restoreViewState(doc.viewState);
  if (doc.kind === 'file') {
    const at = recentPaths.findIndex((p) => samePath(p, doc.path));
    if (at >= 0) recentPaths.splice(at, 1);
    recentPaths.unshift(doc.path);
    recentPaths.length = Math.min(recentPaths.length, RECENT_FILES_LIMIT + 1);
  }
  emit('active', doc);
  editor.focus();
}

// ---- closing -------------------------------------------------------------------------------

export async function closeDocument(doc: Document | null = active, options: { force?: boolean } = {}): Promise<boolean> {
  if (!doc) return true;
  if (!options.force && doc.kind === 'file' && isDirty(doc)) {
    const dirty = doc;
    activateDocument(doc);
    const answer = await askChoice('¿Guardar cambios?', `${baseName(doc.path)} tiene cambios sin guardar.`, [
      { id: 'save', label: 'Guardar', primary: true },
      { id: 'discard', label: 'No guardar' },
      { id: 'cancel', label: 'Cancelar' },
    ]);
    if (answer === 'save') {
      if (!(await saveDocument(dirty))) return false;
    } else if (answer !== 'discard') {
      return false;
    }
  }
  const at = documents.indexOf(doc);
  if (at < 0) return true;
  documents.splice(at, 1);
  const wasActive = doc === active;
  if (wasActive) active = null;
  doc.model.dispose();
  if (wasActive) {
    const next = documents[at] ?? documents[documents.length - 1];
    if (next) {
      activateDocument(next);
    } else {
      editor.setModel(null);
      emit('active', null);
    }
  }
  updateDirtyFlag();
  emit('documents');
  return true;
}

/** Closes, in tab order, the documents matching `which` now; stops at the first one kept. */
export async function closeDocuments(which: (d: Document) => boolean): Promise<boolean> {
  for (const doc of documents.filter(which)) {
    if (!(await closeDocument(doc))) return false;
  }
  return true;
}

export function cycleDocument(step: 1 | -1): void {
  if (documents.length < 2 || !active) return;
  const at = documents.indexOf(active);
  activateDocument(documents[(at + step + documents.length) % documents.length]!);
}

// ---- saving --------------------------------------------------------------------------------

function trimTrailingWhitespace(doc: FileDocument): void {
  const model = doc.model;
  const cursor = doc === active ? editor.getPosition() : null;
  const edits: monaco.editor.IIdentifiedSingleEditOperation[] = [];
  for (let line = 1; line <= model.getLineCount(); line++) {
    const text = model.getLineContent(line);
    const end = text.replace(/[ \t]+$/, '').length;
    if (end === text.length) continue;
    // Keep the blanks the user is typing after: the cursor stands inside or after them.
    if (cursor && cursor.lineNumber === line && cursor.column > end + 1) continue;
    edits.push({ range: new monaco.Range(line, end + 1, line, text.length + 1), text: '' });
  }
  if (!edits.length) return;
  if (doc === active) editor.executeEdits('talvoro.trim', edits, editor.getSelections() ?? undefined);
  else model.pushEditOperations([], edits, () => null);
}

function formatOnSave(doc: Document): boolean {
  const s = workbench.settings;
  const lang = s?.languages?.[doc.model.getLanguageId()];
  return lang?.formatOnSave ?? s?.editor.formatOnSave ?? false;
}

export async function saveDocument(doc: Document | null = active, options: { silent?: boolean } = {}): Promise<boolean> {
  if (doc?.kind !== 'file') return false;
  if (workbench.settings?.editor.trimTrailingWhitespace) trimTrailingWhitespace(doc);
  if (formatOnSave(doc)) await formatDocument(doc, { quiet: true });
  if (doc.conflict && !options.silent) {
    const answer = await askChoice('Archivo modificado en disco', `${baseName(doc.path)} cambió fuera del editor. ¿Sobrescribir?`, [
      { id: 'over', label: 'Sobrescribir', primary: true },
      { id: 'cancel', label: 'Cancelar' },
    ]);
    if (answer !== 'over') return false;
  }
  if (doc.model.isDisposed()) return false;
  // What is typed while the write runs is not on disk: only the version sent counts as saved.
  const version = doc.model.getAlternativeVersionId();
  const eol = doc.model.getEOL();
  try {
    doc.modTime = await WriteFile(doc.path, doc.model.getValue(), eol, doc.bom);
  } catch (err) {
    notify(`Error al guardar ${baseName(doc.path)}:\n${errorText(err)}`, 'error');
    return false;
  }
  doc.savedVersion = version;
  doc.conflict = false;
  marksChanged(doc);
  if (!options.silent) statusMessage(`Guardado ${baseName(doc.path)}`);
  emit('saved', doc);
  return true;
}

export async function saveAllDocuments(silent = false): Promise<void> {
  for (const doc of unsaved()) await saveDocument(doc, { silent });
}

export async function saveDocumentAs(): Promise<void> {
  const doc = active;
  if (doc?.kind !== 'file') return;
  try {
    const folder = dirName(doc.path);
    const target = await nativeOrOwn(() => SaveAsDialog(folder, baseName(doc.path)), () => pickSaveTarget(folder, baseName(doc.path)));
    if (!target) return;
    await WriteFile(target, doc.model.getValue(), doc.model.getEOL(), doc.bom);
    await openDocument(target);
    emit('fs-changed', dirName(target));
  } catch (err) {
    notify(errorText(err), 'error');
  }
}

export async function formatDocument(doc: Document | null = active, options: { quiet?: boolean } = {}): Promise<void> {
  if (doc?.kind !== 'file') return;
  const language = doc.model.getLanguageId();
  const kind = isWslPath(doc.path) ? 'wsl' : workbench.env.kind;
  const formatter = workbench.settings?.languages?.[language]?.format?.[kind];
  if (!formatter) {
    const builtIn = doc === active ? editor.getAction('editor.action.formatDocument') : null;
    if (builtIn?.isSupported()) {
      await builtIn.run();
      return;
    }
    if (!options.quiet) {
      notify(`No hay formateador para ${languageLabel(language, languages())} (settings.json → languages.${language}.format)`, 'info');
    }
    return;
  }
  const text = doc.model.getValue();
  const version = doc.model.getAlternativeVersionId();
  let result: string;
  try {
    result = await Format(doc.path, language, text, workbench.env);
  } catch (err) {
    notify(`Formateador:\n${errorText(err)}`, 'error');
    return;
  }
  if (result === text || doc.model.isDisposed() || doc.model.getAlternativeVersionId() !== version) return;
  replaceAll(doc, result);
  if (!options.quiet) statusMessage('Formateado');
}

function replaceAll(doc: Document, text: string): void {
  const edit = [{ range: doc.model.getFullModelRange(), text }];
  if (doc === active) editor.executeEdits('talvoro', edit, editor.getSelections() ?? undefined);
  else doc.model.pushEditOperations([], edit, () => null);
}

// ---- files changed elsewhere ---------------------------------------------------------------

/** Looks for open files changed on disk; asked while a look is under way, looks once more after it. */
export const checkExternalChanges = oneInFlight(lookForExternalChanges);

async function lookForExternalChanges(): Promise<void> {
  for (const doc of files()) {
    if (doc.model.isDisposed()) continue;
    let mtime: number;
    try {
      mtime = await ModTime(doc.path);
    } catch {
      continue;
    }
    if (mtime === 0 || mtime === doc.modTime) continue;
    if (!isDirty(doc)) {
      try {
        const file = await ReadFile(doc.path);
        // Edited while the file was being read: the user's text wins, as a conflict.
        if (doc.model.isDisposed()) continue;
        if (!isDirty(doc)) {
          replaceAll(doc, file.content);
          doc.savedVersion = doc.model.getAlternativeVersionId();
          doc.modTime = file.modTime;
          statusMessage(`Recargado ${baseName(doc.path)} (cambió en disco)`);
          marksChanged(doc);
          continue;
        }
      } catch {
        continue;
      }
    }
    if (!doc.conflict) {
      doc.conflict = true;
      doc.modTime = mtime;
      notify(`${baseName(doc.path)} cambió en disco y tiene cambios sin guardar.`, 'error');
    }
    marksChanged(doc);
  }
}

// ---- follow-ups of file operations ---------------------------------------------------------

/** What follows `root` in `path` ("" for the root itself), null when the path is elsewhere. */
function under(path: string, root: string): string | null {
  return isUnder(path, root) ? path.slice(root.length) : null;
}

export function documentsRenamed(oldPath: string, newPath: string): void {
  for (const doc of files()) {
    const rest = under(doc.path, oldPath);
    if (rest === null) continue;
    const dirty = isDirty(doc);
    const wasActive = doc === active;
    const view = wasActive ? editor.saveViewState() : doc.viewState;
    const old = doc.model;
    doc.path = newPath + rest;
    doc.model = newModel(old.getValue(), detectLanguage(doc.path, '', languages()), monaco.Uri.file(doc.path));
    doc.model.setEOL(old.getEOL() === '\r\n' ? monaco.editor.EndOfLineSequence.CRLF : monaco.editor.EndOfLineSequence.LF);
    doc.savedVersion = dirty ? -1 : doc.model.getAlternativeVersionId();
    applyModelOptions(doc);
    if (wasActive) {
      editor.setModel(doc.model);
      if (view) editor.restoreViewState(view);
    }
    old.dispose();
  }
  emit('documents');
}

export async function documentsDeleted(path: string): Promise<void> {
  for (const doc of files().filter((d) => under(d.path, path) !== null)) {
    await closeDocument(doc, { force: true });
  }
}

// ---- set-up --------------------------------------------------------------------------------

let autoSaveTimer: ReturnType<typeof setTimeout> | undefined;

/** Wires the editor's events to the documents: marks, auto-save, external changes, settings. */
export function setupDocuments(): void {
  editor.onDidChangeModelContent(() => {
    if (active?.kind !== 'file') return;
    marksChanged(active);
    if (!workbench.settings?.editor.autoSave) return;
    if (autoSaveTimer !== undefined) clearTimeout(autoSaveTimer);
    autoSaveTimer = setTimeout(() => void saveAllDocuments(true), 1500);
  });
  editor.onDidBlurEditorText(() => {
    if (workbench.settings?.editor.autoSave) void saveAllDocuments(true);
  });
  window.addEventListener('focus', () => void checkExternalChanges());
  on('settings', applySettings);
  provideEditorArea({
    openFiles: () => documents.filter((d) => d.kind !== 'read-only').map((d) => d.path),
    activeFile: () => (active?.kind === 'file' ? active.path : ''),
    unsaved: () => unsaved().map((d) => d.path),
    saveAll: () => saveAllDocuments(false),
    focus: () => editor.focus(),
  });
}

// The diff view: two texts compared in the code editor's diff editor, over the editor area.
// At most one diff editor and its two models exist; each new diff replaces them. The layout
// (side by side or inline) is the user's last choice, kept across restarts.

import { openDocument } from '../../editor/documents';
import { editor } from '../../editor/editor';
import { detectLanguage } from '../../editor/languages';
import { monaco } from '../../editor/monaco';
import type { GitFile } from '../../platform/types';
import { codicon, el } from '../../ui/dom';
import { fileIcon } from '../../ui/fileicon';
import { host } from '../../ui/hosts';
import { stageFiles, unstageFiles } from './actions';

export interface DiffDescription {
  path: string;
  title: string;
  detail: string;
  left: string;
  right: string;
  leftLabel: string;
  rightLabel: string;
  /** With a file, the header offers to stage (kind "work") or unstage (kind "index") it. */
  file?: GitFile;
  kind?: 'index' | 'work';
}

const INLINE_KEY = 'talvoro.diffInline';

let view: HTMLElement | null = null;
let diffEditor: monaco.editor.IStandaloneDiffEditor | null = null;
let models: monaco.editor.ITextModel[] = [];

function inlinePreferred(): boolean {
  try {
    return localStorage.getItem(INLINE_KEY) === '1';
  } catch {
    return false;
  }
}

function toggleLayout(): void {
  const inline = !inlinePreferred();
  try {
    localStorage.setItem(INLINE_KEY, inline ? '1' : '0');
  } catch {
    // Without storage the choice lasts until the page reloads.
  }
  diffEditor?.updateOptions({ renderSideBySide: !inline });
}

function diffHost(): HTMLElement {
  if (view) return view;
  view = el('div', { id: 'diff-view', tabindex: '-1', hidden: true });
  // Captured here so the keys act on the diff and go no further, whichever side has the focus.
  view.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && !e.ctrlKey && !e.altKey) {
      e.preventDefault();
      e.stopPropagation();
      closeDiff();
    } else if (e.key === 'F7' && !e.ctrlKey && !e.altKey) {
      e.preventDefault();
      e.stopPropagation();
      diffEditor?.goToDiff(e.shiftKey ? 'previous' : 'next');
    }
  }, true);
  host('editor-host').append(view);
  return view;
}

function disposeDiff(): void {
  diffEditor?.dispose();
  diffEditor = null;
  for (const model of models) model.dispose();
  models = [];
}

export function isDiffOpen(): boolean {
  return view !== null && !view.hidden;
}

export function closeDiff(): boolean {
  if (!isDiffOpen()) return false;
  view!.hidden = true;
  disposeDiff();
  editor.focus();
  return true;
}

function button(icon: string, title: string, run: () => void, id?: string): HTMLElement {
  return el('button', { id, class: 'diff-btn', title, onclick: run }, codicon(icon));
}

function header(d: DiffDescription): HTMLElement {
  const file = d.file;
  return el(
    'div',
    { class: 'diff-header' },
    fileIcon(d.title),
    el('span', { class: 'diff-title' }, d.title),
    el('span', { class: 'diff-detail muted' }, d.detail),
    el('span', { class: 'diff-labels muted' }, `${d.leftLabel} ↔ ${d.rightLabel}`),
    el('span', { class: 'diff-fill' }),
    button('arrow-up', 'Cambio anterior (Shift+F7)', () => diffEditor?.goToDiff('previous')),
    button('arrow-down', 'Cambio siguiente (F7)', () => diffEditor?.goToDiff('next')),
    button('diff', 'Alternar vista en línea / lado a lado', toggleLayout, 'diff-layout'),
    file && d.kind === 'work' ? button('add', 'Preparar', () => void stageFiles([file]).then(closeDiff)) : null,
    file && d.kind === 'index' ? button('remove', 'Quitar del commit', () => void unstageFiles([file]).then(closeDiff)) : null,
    button('go-to-file', 'Abrir archivo', () => {
      closeDiff();
      void openDocument(d.path);
    }),
    button('close', 'Cerrar (Esc)', () => closeDiff()),
  );
}

export function showDiff(d: DiffDescription): void {
  const target = diffHost();
  const language = detectLanguage(d.path, d.right || d.left, monaco.languages.getLanguages());
  disposeDiff();
  models = [monaco.editor.createModel(d.left, language), monaco.editor.createModel(d.right, language)];
  const body = el('div', { class: 'diff-body' });
  target.replaceChildren(header(d), body);
  target.hidden = false;
  diffEditor = monaco.editor.createDiffEditor(body, {
    automaticLayout: true,
    readOnly: true,
    originalEditable: false,
    renderSideBySide: !inlinePreferred(),
    useInlineViewWhenSpaceIsLimited: true,
    fontFamily: editor.getOption(monaco.editor.EditorOption.fontFamily),
    fontSize: editor.getOption(monaco.editor.EditorOption.fontSize),
    scrollBeyondLastLine: false,
    minimap: { enabled: false },
    renderOverviewRuler: true,
    fixedOverflowWidgets: true,
  });
  const shown = diffEditor;
  shown.setModel({ original: models[0]!, modified: models[1]! });
  const first = shown.onDidUpdateDiff(() => {
    first.dispose();
    if (shown !== diffEditor) return;
    const change = shown.getLineChanges()?.[0];
    const modified = shown.getModifiedEditor();
    if (change) {
      // A pure deletion has no modified lines; its place is the line before it.
      const line = Math.max(1, change.modifiedStartLineNumber);
      modified.setPosition({ lineNumber: line, column: 1 });
      modified.revealLineInCenterIfOutsideViewport(line);
    }
    modified.focus();
  });
  setTimeout(() => {
    if (shown === diffEditor) shown.getModifiedEditor().focus();
  }, 50);
}

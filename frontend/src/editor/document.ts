// What one tab shows, by kind: a file of the user's, a read-only text the workbench made (the
// default settings), or an image. Each kind carries only what it uses, so a check on the kind is
// all a view needs before it touches a file's save state.

import type { Indentation } from '../base/indent';
import { baseName } from '../base/paths';
import type { monaco } from './monaco';

interface Shown {
  /** The file's path; for a read-only text, the address of its model. */
  path: string;
  model: monaco.editor.ITextModel;
  viewState: monaco.editor.ICodeEditorViewState | null;
}

export interface FileDocument extends Shown {
  kind: 'file';
  savedVersion: number;
  bom: boolean;
  modTime: number;
  /** Changed on disk while it had unsaved changes. */
  conflict: boolean;
  /** The file's own indentation, found when it was opened or chosen since; it outranks the settings. */
  indent: Indentation | null;
}

export interface ReadOnlyDocument extends Shown {
  kind: 'read-only';
  title: string;
}

export interface ImageDocument extends Shown {
  kind: 'image';
}

export type Document = FileDocument | ReadOnlyDocument | ImageDocument;

export function isDirty(doc: Document): boolean {
  return doc.kind === 'file' && !doc.model.isDisposed() && doc.model.getAlternativeVersionId() !== doc.savedVersion;
}

/** The name on the document's tab. */
export function documentName(doc: Document): string {
  return doc.kind === 'read-only' ? doc.title : baseName(doc.path);
}

// What the frame needs of the editor area without depending on it: which files are open and
// unsaved, saving them, and taking the focus back. The editor area provides it at start-up.

export interface EditorArea {
  /** Files to reopen next time, in tab order. */
  openFiles(): string[];
  /** The shown file ("" when none or not a file). */
  activeFile(): string;
  /** Files with unsaved changes. */
  unsaved(): string[];
  saveAll(): Promise<void>;
  focus(): void;
}

export let editorArea: EditorArea = {
  openFiles: () => [],
  activeFile: () => '',
  unsaved: () => [],
  saveAll: async () => {},
  focus: () => {},
};

export function provideEditorArea(area: EditorArea): void {
  editorArea = area;
}

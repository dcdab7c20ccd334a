// The single code editor of the workbench and the helpers that act on it.

import { monaco } from './monaco';
import { host } from '../ui/hosts';
import './smoothscroll';

export let editor: monaco.editor.IStandaloneCodeEditor;

export const DEFAULT_FONT = "'JetBrains Mono', 'Cascadia Code', Consolas, monospace";

/** Creates the editor in #editor with no model. */
export function createEditor(): monaco.editor.IStandaloneCodeEditor {
  monaco.languages.json.jsonDefaults.setDiagnosticsOptions({
    validate: true,
    allowComments: true,
    trailingCommas: 'ignore',
  });
  for (const defaults of [monaco.languages.typescript.typescriptDefaults, monaco.languages.typescript.javascriptDefaults]) {
    defaults.setCompilerOptions({
      ...defaults.getCompilerOptions(),
      target: monaco.languages.typescript.ScriptTarget.ESNext,
      module: monaco.languages.typescript.ModuleKind.ESNext,
      moduleResolution: monaco.languages.typescript.ModuleResolutionKind.NodeJs,
      allowNonTsExtensions: true,
      allowJs: true,
      esModuleInterop: true,
      jsx: monaco.languages.typescript.JsxEmit.ReactJSX,
    });
    defaults.setDiagnosticsOptions({ ...defaults.getDiagnosticsOptions(), diagnosticCodesToIgnore: [2307, 2792, 7016, 2580, 2591] });
  }
  editor = monaco.editor.create(host('editor'), {
    model: null,
    automaticLayout: true,
    theme: 'vs-dark',
    fontFamily: DEFAULT_FONT,
    fontSize: 14,
    smoothScrolling: true,
    cursorBlinking: 'smooth',
    // The caret glides when the user moves it; while typing it jumps, since an animation on
    // every key cost a third more time from key to frame.
    cursorSmoothCaretAnimation: 'explicit',
    renderLineHighlight: 'all',
    guides: { bracketPairs: 'active', indentation: true },
    suggest: { showStatusBar: true, preview: true, snippetsPreventQuickSuggestions: false },
    snippetSuggestions: 'inline',
    tabCompletion: 'on',
    linkedEditing: true,
    inlineSuggest: { enabled: true },
    padding: { top: 6 },
    scrollBeyondLastLine: true,
    fixedOverflowWidgets: true,
    'semanticHighlighting.enabled': true,
  });
  return editor;
}

export interface ActionOptions {
  keys?: number[];
  menu?: string;
  order?: number;
  when?: string;
}

export function addEditorAction(id: string, label: string, run: () => void, options: ActionOptions = {}): void {
  editor.addAction({
    id,
    label,
    run: () => run(),
    keybindings: options.keys,
    contextMenuGroupId: options.menu,
    contextMenuOrder: options.order,
    precondition: options.when,
  });
}

export function runEditorAction(id: string): void {
  editor.focus();
  const action = editor.getAction(id);
  if (action) void action.run();
  else editor.trigger('talvoro', id, null);
}

/** The selected text, "" when the selection is empty or no model is shown. */
export function selectedText(): string {
  const model = editor.getModel();
  const selection = editor.getSelection();
  if (!model || !selection || selection.isEmpty()) return '';
  return model.getValueInRange(selection);
}

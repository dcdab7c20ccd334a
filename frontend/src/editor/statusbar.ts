// The editor's half of the status bar, with its pickers and toggles.

import { activeDocument, applyModelOptions } from './documents';
import type { Document } from './documents';
import { setText } from '../ui/dom';
import { editor, runEditorAction } from './editor';
import { fuzzyMatch } from '../base/fuzzy';
import { host } from '../ui/hosts';
import type { Indentation } from '../base/indent';
import { languageLabel, mainLanguages } from './languages';
import { monaco } from './monaco';
import { statusMessage } from '../ui/notify';
import { quickPick } from '../ui/quickpick';
import type { PickItem } from '../ui/quickpick';
import { emit, on } from '../workbench/events';
import { registerStatusItem } from '../workbench/statusitems';
import { workbench } from '../workbench/workbench';

registerStatusItem({ id: 'sb-pos', align: 'right', order: 10, command: 'goto.line', text: 'Ln 1, Col 1' });
registerStatusItem({ id: 'sb-indent', align: 'right', order: 20, command: 'code.indent', text: 'Espacios: 4' });
registerStatusItem({ id: 'sb-eol', align: 'right', order: 30, command: 'code.eol', text: 'LF' });
registerStatusItem({ id: 'sb-enc', align: 'right', order: 40, text: 'UTF-8' });
registerStatusItem({ id: 'sb-lang', align: 'right', order: 50, command: 'code.language', text: 'Texto' });

const EDITOR_ITEMS = ['sb-pos', 'sb-indent', 'sb-eol', 'sb-enc', 'sb-lang'];

/** The cursor's line and column, with the selection or the number of cursors. */
function updateCursorStatus(): void {
  const doc = activeDocument();
  if (!doc || doc.model.isDisposed()) return;
  const pos = editor.getPosition();
  const selections = editor.getSelections() ?? [];
  let text = `Ln ${pos?.lineNumber ?? 1}, Col ${pos?.column ?? 1}`;
  if (selections.length > 1) {
    text += ` (${selections.length} cursores)`;
  } else if (selections[0] && !selections[0].isEmpty()) {
    text += ` (${doc.model.getValueLengthInRange(selections[0])} sel.)`;
  }
  setText(host('sb-pos'), text);
}

function updateStatusBar(): void {
  const doc = activeDocument();
  for (const id of EDITOR_ITEMS) host(id).hidden = !doc;
  if (!doc || doc.model.isDisposed()) return;
  updateCursorStatus();
  const model = doc.model;
  const opts = model.getOptions();
  setText(host('sb-indent'), opts.insertSpaces ? `Espacios: ${opts.tabSize}` : `Tab: ${opts.tabSize}`);
  setText(host('sb-eol'), model.getEOL() === '\r\n' ? 'CRLF' : 'LF');
  setText(host('sb-enc'), doc.kind === 'file' && doc.bom ? 'UTF-8 BOM' : 'UTF-8');
  setText(host('sb-lang'), languageLabel(model.getLanguageId(), monaco.languages.getLanguages()));
}

export async function pickLanguage(): Promise<void> {
  const doc = activeDocument();
  if (!doc) return;
  const all = monaco.languages.getLanguages();
  const choice = await quickPick<PickItem & { id: string }>({
    placeholder: 'Lenguaje del archivo',
    source: (input) =>
      all
        .map((l) => ({ l, m: fuzzyMatch(input, `${l.aliases?.[0] ?? l.id} ${l.id}`) }))
        .filter((x) => x.m !== null)
        .sort((a, b) => {
          const main = Number(mainLanguages.includes(b.l.id)) - Number(mainLanguages.includes(a.l.id));
          return main || b.m!.score - a.m!.score;
        })
        .map((x) => ({ label: languageLabel(x.l.id, all), detail: x.l.id, id: x.l.id })),
  });
  if (!choice || doc.model.isDisposed()) return;
  monaco.editor.setModelLanguage(doc.model, choice.id);
  applyModelOptions(doc);
  emit('active', doc);
}

/** The user's choice becomes the document's own indentation, which later settings loads keep. */
function setIndentation(doc: Document, indent: Required<Indentation>): void {
  if (doc.kind === 'file') doc.indent = indent;
  doc.model.updateOptions(indent);
}

export async function pickIndentation(): Promise<void> {
  const doc = activeDocument();
  if (!doc) return;
  type Entry = PickItem & { run: () => void };
  const entries: Entry[] = [];
  for (const width of [2, 4, 8]) {
    entries.push({ label: `Espacios: ${width}`, run: () => setIndentation(doc, { insertSpaces: true, tabSize: width }) });
    entries.push({ label: `Tabuladores (ancho ${width})`, run: () => setIndentation(doc, { insertSpaces: false, tabSize: width }) });
  }
  // The converters set the model's options themselves; the document keeps what they chose.
  const convert = (action: string) => () => {
    runEditorAction(action);
    const { insertSpaces, tabSize } = doc.model.getOptions();
    if (doc.kind === 'file') doc.indent = { insertSpaces, tabSize };
  };
  entries.push({ label: 'Convertir indentación a espacios', run: convert('editor.action.indentationToSpaces') });
  entries.push({ label: 'Convertir indentación a tabuladores', run: convert('editor.action.indentationToTabs') });
  const choice = await quickPick<Entry>({
    placeholder: 'Indentación',
    source: (input) => entries.filter((e) => fuzzyMatch(input, e.label) !== null),
  });
  choice?.run();
  updateStatusBar();
}

export function toggleLineEnding(): void {
  const doc = activeDocument();
  if (doc?.kind !== 'file') return;
  const crlf = doc.model.getEOL() === '\r\n';
  doc.model.pushEOL(crlf ? monaco.editor.EndOfLineSequence.LF : monaco.editor.EndOfLineSequence.CRLF);
  updateStatusBar();
}

function baseFontSize(): number {
  return workbench.settings?.editor.fontSize || 14;
}

export function zoomFont(step: 1 | -1 | 0): void {
  const current = editor.getOption(monaco.editor.EditorOption.fontSize);
  const size = step === 0 ? baseFontSize() : Math.max(8, Math.min(40, current + step));
  editor.updateOptions({ fontSize: size });
  statusMessage(`Fuente: ${size}px`);
}

/** The status bar follows the shown document, its cursor and the settings' indentation. */
export function setupStatusBar(): void {
  editor.onDidChangeCursorSelection(() => updateCursorStatus());
  on('active', updateStatusBar);
  on('settings', updateStatusBar);
}

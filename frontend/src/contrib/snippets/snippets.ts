// Snippets in the editor: the user's snippets.json next to the built-in templates, completion
// items, the snippet and surround-with pick lists, and the snippets side view.

import { GetSnippets } from '../../platform/bridge';
import { registerCommand } from '../../workbench/commands';
import { showView } from '../../workbench/views';
import { activeDocument } from '../../editor/documents';
import { el } from '../../ui/dom';
import { editor } from '../../editor/editor';
import { fuzzyMatch } from '../../base/fuzzy';
import { host } from '../../ui/hosts';
import { languageLabel, mainLanguages } from '../../editor/languages';
import { monaco } from '../../editor/monaco';
import { notify, statusMessage } from '../../ui/notify';
import { errorText, samePath } from '../../base/paths';
import { quickPick } from '../../ui/quickpick';
import type { PickItem } from '../../ui/quickpick';
import { parseSnippets, snippetPreview } from './snippetfile';
import { BUILT_IN, surroundTemplates } from './templates';
import type { Snippet } from './templates';
import { on } from '../../workbench/events';
import { workbench } from '../../workbench/workbench';

let userSnippets = new Map<string, Snippet[]>();
const withProvider = new Set<string>();

/** The user's snippets of a language first, in file order, then the built-in ones. */
export function snippetsOf(language: string): Snippet[] {
  return [...(userSnippets.get(language) ?? []), ...(BUILT_IN[language] ?? [])];
}

function languagesWithSnippets(): string[] {
  const all = [...Object.keys(BUILT_IN)];
  for (const language of userSnippets.keys()) if (!all.includes(language)) all.push(language);
  return all;
}

const langs = () => monaco.languages.getLanguages();

function registerProvider(language: string): void {
  if (withProvider.has(language)) return;
  withProvider.add(language);
  monaco.languages.registerCompletionItemProvider(language, {
    provideCompletionItems(model, position) {
      const word = model.getWordUntilPosition(position);
      const range = new monaco.Range(position.lineNumber, word.startColumn, position.lineNumber, position.column);
      const suggestions = snippetsOf(language).map((s) => ({
        label: { label: s.prefix, description: s.description },
        kind: monaco.languages.CompletionItemKind.Snippet,
        detail: `${s.user ? 'snippet de usuario' : 'live template'} · ${s.description}`,
        documentation: { value: `\`\`\`${language}\n${snippetPreview(s.body)}\n\`\`\`` },
        insertText: s.body,
        insertTextRules: monaco.languages.CompletionItemInsertTextRule.InsertAsSnippet,
        range,
        sortText: `0${s.prefix}`,
      }));
      return { suggestions };
    },
  });
}

interface SnippetController {
  insert(template: string): void;
}

export function insertSnippet(body: string): void {
  editor.focus();
  editor.getContribution<monaco.editor.IEditorContribution & SnippetController>('snippetController2')?.insert(body);
}

export async function reloadSnippets(): Promise<void> {
  try {
    userSnippets = parseSnippets(await GetSnippets());
  } catch (err) {
    notify(`snippets.json inválido:\n${errorText(err)}`, 'error');
    return;
  }
  for (const language of userSnippets.keys()) registerProvider(language);
  renderSnippetView();
}

function activeFileLanguage(): string | null {
  const doc = activeDocument();
  if (doc?.kind !== 'file' || doc.model.isDisposed()) return null;
  return doc.model.getLanguageId();
}

interface SnippetItem extends PickItem {
  body: string;
}

export async function pickSnippet(): Promise<void> {
  const language = activeFileLanguage();
  if (language === null) return;
  const label = languageLabel(language, langs());
  const list = snippetsOf(language);
  if (!list.length) {
    notify(`No hay snippets para ${label}`, 'info');
    return;
  }
  const choice = await quickPick<SnippetItem>({
    placeholder: `Snippets de ${label} (escribe el prefijo)`,
    source: (text) =>
      list
        .flatMap((s) => {
          const m = fuzzyMatch(text, `${s.prefix} ${s.description}`);
          return m ? [{ s, m }] : [];
        })
        .sort((a, b) => b.m.score - a.m.score)
        .map(({ s, m }) => ({
          label: s.prefix,
          idx: m.positions.filter((p) => p < s.prefix.length),
          detail: s.description,
          key: s.user ? 'usuario' : undefined,
          icon: 'symbol-snippet',
          body: s.body,
        })),
  });
  if (choice) insertSnippet(choice.body);
}

export async function pickSurround(): Promise<void> {
  const language = activeFileLanguage();
  if (language === null) return;
  const selection = editor.getSelection();
  const model = editor.getModel();
  if (selection && model && selection.isEmpty()) {
    const line = selection.startLineNumber;
    const start = model.getLineFirstNonWhitespaceColumn(line) || model.getLineMaxColumn(line);
    editor.setSelection(new monaco.Selection(line, start, line, model.getLineMaxColumn(line)));
  }
  const entries = surroundTemplates(language).map((tpl, i) => ({ ...tpl, number: `${i + 1}. ` }));
  const choice = await quickPick<SnippetItem>({
    placeholder: 'Rodear con…',
    source: (text) =>
      entries.flatMap((tpl) => {
        const m = fuzzyMatch(text, tpl.label);
        if (!m) return [];
        return [{ label: tpl.number + tpl.label, idx: m.positions.map((p) => p + tpl.number.length), icon: 'bracket', body: tpl.body }];
      }),
  });
  if (choice) insertSnippet(choice.body);
}

// ---- side view -----------------------------------------------------------------------------

export function renderSnippetView(): void {
  const list = host('snippet-list');
  const filter = (host('snippet-filter') as HTMLInputElement).value.trim();
  const active = activeFileLanguage();
  const order = languagesWithSnippets();
  if (active && order.includes(active)) order.splice(order.indexOf(active), 1), order.unshift(active);
  const rows: HTMLElement[] = [];
  for (const language of order) {
    const label = languageLabel(language, langs()).toUpperCase();
    for (const s of snippetsOf(language)) {
      if (filter && !fuzzyMatch(filter, `${s.prefix} ${s.description}`)) continue;
      const row = el(
        'div',
        { class: 'row snippet-row', title: s.body },
        el('span', { class: 'snippet-prefix' }, s.prefix),
        el('span', { class: 'snippet-desc' }, s.description),
        el('span', { class: 'snippet-lang' }, `${s.user ? '★ ' : ''}${label}`),
      );
      row.addEventListener('click', () => {
        if (activeFileLanguage() === null) {
          notify('Abre un archivo para insertar el snippet.', 'info');
          return;
        }
        insertSnippet(s.body);
      });
      rows.push(row);
    }
  }
  list.replaceChildren(...rows);
}

function snippetViewShowing(): boolean {
  return host('view-snippets').classList.contains('active') && !host('sidebar').classList.contains('collapsed');
}

export function setupSnippets(): void {
  registerCommand('code.surround', 'Rodear con…', () => pickSurround(), ['Ctrl+Alt+T']);
  registerCommand('code.snippet', 'Insertar snippet / live template…', () => pickSnippet(), ['Ctrl+J']);
  for (const language of mainLanguages) registerProvider(language);
  host('snippet-filter').addEventListener('input', renderSnippetView);
  registerCommand('view.snippets', 'Mostrar snippets', () => showView('snippets'));
  on('active', () => {
    if (snippetViewShowing()) renderSnippetView();
  });
  on('view-shown', (id) => {
    if (id === 'snippets') renderSnippetView();
  });
  on('saved', (doc) => {
    if (workbench.paths.snippets && samePath(workbench.paths.snippets, doc.path)) {
      void reloadSnippets().then(() => statusMessage('Snippets recargados'));
    }
  });
}

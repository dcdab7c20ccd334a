// The Markdown preview beside or instead of the editor: modes per document, rendering as the
// text changes, anchors, coloured code, local images, and links that open files or the browser.

import { openExternal } from '../../platform/bridge';
import { activeDocument, openDocument, type Document } from '../../editor/documents';
import { editor } from '../../editor/editor';
import { monaco } from '../../editor/monaco';
import { dirName } from '../../base/paths';
import { codicon, el } from '../../ui/dom';
import { host } from '../../ui/hosts';
import { registerCommand } from '../../workbench/commands';
import { on } from '../../workbench/events';
import { workbench } from '../../workbench/workbench';
import { blockLanguage, headingIds, isAbsoluteAddress, resolveReference } from './references';
import { renderMarkdown } from './sanitize';

export type Mode = 'editor' | 'split' | 'preview';

const MODES: { mode: Mode; icon: string; title: string }[] = [
  { mode: 'editor', icon: 'code', title: 'Solo editor' },
  { mode: 'split', icon: 'split-horizontal', title: 'Editor y vista previa' },
  { mode: 'preview', icon: 'preview', title: 'Solo vista previa' },
];
const NEXT: Record<Mode, Mode> = { split: 'preview', preview: 'editor', editor: 'split' };
const RENDER_PAUSE_MS = 150;

const modes = new WeakMap<Document, Mode>();
let lastMode: Mode = 'split';
let previewed: Document | null = null;
let preview: HTMLElement;
let toolbar: HTMLElement;
let renderTimer: ReturnType<typeof setTimeout> | undefined;

const isMarkdown = (doc: Document | null): doc is Document => !!doc && !doc.model.isDisposed() && doc.model.getLanguageId() === 'markdown';
const modeOf = (doc: Document) => modes.get(doc) ?? lastMode;

function syncScroll(): void {
  if (!previewed || !host('editor-host').classList.contains('md-split')) return;
  const room = editor.getScrollHeight() - editor.getLayoutInfo().height;
  const ratio = room > 0 ? editor.getScrollTop() / room : 0;
  preview.scrollTop = ratio * (preview.scrollHeight - preview.clientHeight);
}

function localImages(root: ParentNode, doc: Document): void {
  if (doc.kind !== 'file') return;
  for (const img of root.querySelectorAll('img')) {
    const src = img.getAttribute('src');
    if (!src || isAbsoluteAddress(src)) continue;
    img.src = `/localfile?path=${encodeURIComponent(resolveReference(dirName(doc.path), src, workbench.folder))}`;
  }
}

function colourCode(root: ParentNode): void {
  const languages = monaco.languages.getLanguages();
  for (const code of root.querySelectorAll<HTMLElement>('pre > code[class*="language-"]')) {
    const name = /language-(\S+)/.exec(code.className)?.[1] ?? '';
    const language = blockLanguage(name, languages);
    if (!language) continue;
    const text = code.textContent ?? '';
    void monaco.editor.colorize(text, language, { tabSize: 4 }).then((html) => {
      // The editor library escapes the text it colours; the block may be gone or changed by now.
      if (code.isConnected && code.textContent === text) code.innerHTML = html;
    });
  }
}

function render(): void {
  const doc = previewed;
  if (!doc || doc.model.isDisposed()) return;
  const fragment = renderMarkdown(doc.model.getValue());
  localImages(fragment, doc);
  const headings = [...fragment.querySelectorAll<HTMLElement>('h1, h2, h3, h4, h5, h6')];
  headingIds(headings.map((h) => h.textContent ?? '')).forEach((id, i) => (headings[i]!.id = id));
  preview.replaceChildren(fragment);
  colourCode(preview);
  syncScroll();
}

function update(): void {
  const doc = activeDocument();
  const mode = isMarkdown(doc) ? modeOf(doc) : null;
  const area = host('editor-host');
  area.classList.toggle('md-split', mode === 'split');
  area.classList.toggle('md-only', mode === 'preview');
  toolbar.hidden = mode === null;
  for (const b of toolbar.querySelectorAll<HTMLElement>('button')) b.classList.toggle('active', b.dataset.mode === mode);
  if (doc && (mode === 'split' || mode === 'preview')) {
    if (previewed !== doc) preview.scrollTop = 0;
    previewed = doc;
    render();
  } else {
    previewed = null;
    preview.replaceChildren();
  }
}

function setMode(mode: Mode): void {
  const doc = activeDocument();
  if (!isMarkdown(doc)) return;
  modes.set(doc, mode);
  lastMode = mode;
  update();
  if (mode === 'preview') preview.focus();
  else editor.focus();
}

function onLink(e: MouseEvent): void {
  const link = e.target instanceof Element ? e.target.closest('a[href]') : null;
  if (!link) return;
  e.preventDefault();
  const href = link.getAttribute('href') ?? '';
  if (href.startsWith('#')) {
    let id = href.slice(1);
    try {
      id = decodeURIComponent(id);
    } catch {
      // left as written
    }
    [...preview.querySelectorAll('[id]')].find((n) => n.id === id)?.scrollIntoView({ behavior: 'smooth' });
  } else if (/^(https?|mailto):/i.test(href)) {
    void openExternal(href);
  } else if (!isAbsoluteAddress(href) && previewed?.kind === 'file') {
    void openDocument(resolveReference(dirName(previewed.path), href.replace(/#.*$/s, ''), workbench.folder));
  }
}

export function setupMarkdownPreview(): void {
  // Cache the shell's own elements before any file's markup joins the page.
  for (const node of document.querySelectorAll('[id]')) host(node.id);
  preview = el('div', { id: 'md-preview', class: 'tv-md tv-rendered', tabindex: '0' });
  toolbar = el('div', { id: 'md-toolbar', hidden: true },
    MODES.map((m) => el('button', { title: m.title, dataset: { mode: m.mode }, onclick: () => setMode(m.mode) }, codicon(m.icon))));
  host('editor-host').append(preview, toolbar);
  preview.addEventListener('click', onLink);
  // A middle click would open the address in a new tab of the browser.
  preview.addEventListener('auxclick', onLink);
  on('active', update);
  editor.onDidChangeModelContent(() => {
    if (!previewed || previewed !== activeDocument()) return;
    clearTimeout(renderTimer);
    renderTimer = setTimeout(render, RENDER_PAUSE_MS);
  });
  editor.onDidScrollChange(syncScroll);
  registerCommand('markdown.preview', 'Vista previa de Markdown (editor / dividido / vista previa)', () => {
    const doc = activeDocument();
    if (isMarkdown(doc)) setMode(NEXT[modeOf(doc)]);
  }, ['Ctrl+Shift+V']);
}

// "Buscar en todo": one pick list for files, commands (">"), lines (":"), symbols ("@") and text
// search ("#"), and the recent-files list.

import { ListFiles } from '../../platform/bridge';
import { allCommands, registerCommand, runCommand } from '../../workbench/commands';
import { openDocument, recentFiles } from '../../editor/documents';
import { editor, runEditorAction } from '../../editor/editor';
import { fileIcon } from '../../ui/fileicon';
import { rankFiles } from '../../base/filerank';
import { fuzzyMatch } from '../../base/fuzzy';
import { monaco } from '../../editor/monaco';
import { baseName, dirName, relativePath } from '../../base/paths';
import { quickPick } from '../../ui/quickpick';
import type { PickItem } from '../../ui/quickpick';
import { on } from '../../workbench/events';
import { workbench } from '../../workbench/workbench';

export interface OpenItem extends PickItem {
  run: () => void;
}

/** Commands whose title matches, best first; equal scores keep the list order. */
export function commandItems(pattern: string): OpenItem[] {
  const hits: { item: OpenItem; score: number; at: number }[] = [];
  allCommands().forEach((c, at) => {
    const m = fuzzyMatch(pattern, c.title);
    if (!m) return;
    hits.push({
      item: { label: c.title, idx: m.positions, key: c.keys[0], icon: 'symbol-event', run: () => void runCommand(c.id) },
      score: m.score,
      at,
    });
  });
  hits.sort((a, b) => b.score - a.score || a.at - b.at);
  return hits.map((h) => h.item);
}

/** Line and column of ":12,5" style text (the text after the colon); null without a line. */
export function parseLineTarget(rest: string): { line: number; col?: number } | null {
  const [lineText = '', colText] = rest.trim().split(/[:,]/);
  const line = Number.parseInt(lineText, 10);
  if (!Number.isFinite(line) || line === 0) return null;
  const col = colText === undefined ? undefined : Number.parseInt(colText, 10);
  return { line, col: Number.isFinite(col) ? col : undefined };
}

/** Files whose path below the folder matches, best first; label the name, detail the folder. */
export function fileItems(pattern: string, root: string, files: readonly string[], open: (path: string) => void): OpenItem[] {
  return rankFiles(pattern, root, files).map((h) => {
    const cut = h.rel.lastIndexOf('/');
    const label = h.rel.slice(cut + 1);
    return {
      label,
      idx: h.positions.filter((p) => p > cut).map((p) => p - cut - 1),
      detail: cut >= 0 ? h.rel.slice(0, cut) : '',
      iconEl: fileIcon(label),
      section: 'Archivos',
      run: () => open(h.path),
    };
  });
}

let projectFiles: { folder: string; list: Promise<string[]> } | null = null;

function filesOfActiveFolder(): Promise<string[]> {
  const folder = workbench.folder;
  if (!folder) return Promise.resolve([]);
  if (projectFiles?.folder !== folder) {
    projectFiles = { folder, list: ListFiles(folder).then((l) => l ?? [], () => []) };
  }
  return projectFiles.list;
}

function gotoLine(line: number, col: number): void {
  editor.setPosition({ lineNumber: line, column: col });
  editor.revealLineInCenter(line, monaco.editor.ScrollType.Smooth);
  editor.focus();
}

async function source(text: string): Promise<OpenItem[]> {
  const first = text[0];
  const rest = text.slice(1);
  if (first === '>') return commandItems(rest.trim());
  if (first === ':') {
    const target = parseLineTarget(rest);
    if (!target) return [{ label: 'Escribe un número de línea', icon: 'info', run: () => {} }];
    const label = `Ir a la línea ${target.line}${target.col !== undefined ? `, columna ${target.col}` : ''}`;
    return [{ label, icon: 'arrow-right', run: () => gotoLine(target.line, target.col ?? 1) }];
  }
  if (first === '@') {
    return [{ label: 'Ir a símbolo en el archivo', icon: 'symbol-method', run: () => runEditorAction('editor.action.quickOutline') }];
  }
  if (first === '#') {
    return [{ label: `Buscar "${rest}" en archivos`, icon: 'search', run: () => void runCommand('search.files', rest) }];
  }
  const pattern = text.trim();
  if (!pattern) {
    const recent = recentFiles();
    if (!recent.length) return commandItems('').slice(0, 15).map((i) => ({ ...i, section: 'Acciones' }));
    return recent.slice(0, 15).map((path) => ({
      label: baseName(path),
      detail: relativePath(workbench.folder, path),
      iconEl: fileIcon(baseName(path)),
      section: 'Recientes',
      run: () => void openDocument(path),
    }));
  }
  const files = fileItems(pattern, workbench.folder, await filesOfActiveFolder(), (p) => void openDocument(p));
  const actions = commandItems(pattern).slice(0, 6).map((i) => ({ ...i, section: 'Acciones' }));
  return [...files, ...actions];
}

export async function quickOpen(prefix = ''): Promise<void> {
  const choice = await quickPick<OpenItem>({
    placeholder: 'Archivo · >acción · :línea · @símbolo · #texto',
    value: prefix,
    source,
  });
  choice?.run();
}

export async function pickRecentFile(): Promise<void> {
  const choice = await quickPick<OpenItem>({
    placeholder: 'Archivos recientes',
    source: (text) =>
      recentFiles().flatMap((path) => {
        const m = fuzzyMatch(text, baseName(path));
        if (!m) return [];
        return [{
          label: baseName(path),
          idx: m.positions,
          detail: relativePath(workbench.folder, dirName(path)),
          iconEl: fileIcon(baseName(path)),
          run: () => void openDocument(path),
        }];
      }),
  });
  choice?.run();
}

export function setupQuickOpen(): void {
  registerCommand('goto.file', 'Ir a archivo…', () => quickOpen(''), ['Ctrl+Shift+N', 'Ctrl+P']);
  registerCommand('goto.action', 'Buscar acción…', () => quickOpen('>'), ['Ctrl+Shift+A', 'Ctrl+Shift+P']);
  registerCommand('goto.everything', 'Buscar en todo', () => quickOpen(''));
  registerCommand('goto.recent', 'Archivos recientes…', () => pickRecentFile(), ['Ctrl+E']);
  registerCommand('help.keys', 'Atajos de teclado', () => quickOpen('>'));
  const forget = () => {
    projectFiles = null;
  };
  on('files-changed', forget);
  on('folder', forget);
}

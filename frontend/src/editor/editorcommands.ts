// Commands of the documents, tabs and the editor, the editor's extra key rules and its context
// menu entries.

import { OpenFileDialog, OpenTerminal } from '../platform/bridge';
import { nativeOrOwn, pickFile } from '../ui/folderpicker';
import { getCommand, registerCommand, runCommand } from '../workbench/commands';
import { registerMenuEntry } from '../workbench/menu';
import {
  activeDocument, closeDocument, closeDocuments, cycleDocument, formatDocument, openDocument, saveAllDocuments,
  saveDocument, saveDocumentAs,
} from './documents';
import { addEditorAction, editor, runEditorAction } from './editor';
import { host } from '../ui/hosts';
import { monaco } from './monaco';
import { notify } from '../ui/notify';
import { dirName, errorText } from '../base/paths';
import { pickIndentation, pickLanguage, toggleLineEnding, zoomFont } from './statusbar';
import { emit } from '../workbench/events';
import { workbench } from '../workbench/workbench';

const action = (id: string) => () => runEditorAction(id);

registerMenuEntry('main', { group: '1_open', order: 2, command: 'file.open', label: 'Abrir archivo…', icon: 'go-to-file' });
registerMenuEntry('main', { group: '1_open', order: 3, command: 'file.saveAll', label: 'Guardar todo', icon: 'save-all', key: 'Ctrl+Shift+S' });

export function registerEditorCommands(): void {
  registerCommand('file.open', 'Abrir archivo…', async () => {
    const path = await nativeOrOwn(() => OpenFileDialog(workbench.folder), () => pickFile(workbench.folder));
    if (path) await openDocument(path);
  }, ['Ctrl+O']);
  registerCommand('file.save', 'Guardar', () => saveDocument(), ['Ctrl+S']);
  registerCommand('file.saveAll', 'Guardar todo', () => saveAllDocuments(false), ['Ctrl+Shift+S']);
  registerCommand('file.saveAs', 'Guardar como…', () => saveDocumentAs());
  registerCommand('tab.close', 'Cerrar pestaña', () => closeDocument(), ['Ctrl+F4']);
  registerCommand('tab.closeAll', 'Cerrar todas las pestañas', () => closeDocuments(() => true), ['Ctrl+Shift+F4']);
  registerCommand('tab.closeOthers', 'Cerrar las demás pestañas', () => {
    const keep = activeDocument();
    return closeDocuments((d) => d !== keep);
  });
  registerCommand('tab.next', 'Pestaña siguiente', () => cycleDocument(1), ['Ctrl+Tab', 'Alt+ArrowRight']);
  registerCommand('tab.prev', 'Pestaña anterior', () => cycleDocument(-1), ['Ctrl+Shift+Tab', 'Alt+ArrowLeft']);
  registerCommand('goto.symbol', 'Ir a símbolo del archivo…', action('editor.action.quickOutline'), ['Ctrl+Shift+O']);
  registerCommand('goto.line', 'Ir a línea…', action('editor.action.gotoLine'));
  registerCommand('search.inFile', 'Buscar en archivo', action('actions.find'));
  registerCommand('code.format', 'Formatear código', () => formatDocument(), ['Ctrl+Alt+L']);
  registerCommand('code.comment', 'Comentar línea', action('editor.action.commentLine'));
  registerCommand('code.multiCursorAll', 'Seleccionar todas las coincidencias', action('editor.action.selectHighlights'));
  registerCommand('code.language', 'Cambiar lenguaje del archivo…', () => pickLanguage());
  registerCommand('code.indent', 'Cambiar indentación…', () => pickIndentation());
  registerCommand('code.eol', 'Alternar fin de línea LF/CRLF', () => toggleLineEnding());
  registerCommand('view.sidebar', 'Mostrar/ocultar barra lateral', () => host('sidebar').classList.toggle('collapsed'), ['Ctrl+Shift+F12']);
  registerCommand('view.wrap', 'Alternar ajuste de línea', () => {
    const wrap = editor.getOption(monaco.editor.EditorOption.wordWrap);
    editor.updateOptions({ wordWrap: wrap === 'off' ? 'on' : 'off' });
  }, ['Alt+Z']);
  registerCommand('view.zoomIn', 'Aumentar fuente', () => zoomFont(1), ['Ctrl+=']);
  registerCommand('view.zoomOut', 'Reducir fuente', () => zoomFont(-1), ['Ctrl+-']);
  registerCommand('view.zoomReset', 'Restablecer fuente', () => zoomFont(0), ['Ctrl+0']);
  registerCommand('explorer.reveal', 'Seleccionar archivo en el árbol', () => {
    const doc = activeDocument();
    if (doc) emit('reveal', doc.path);
  }, ['Alt+F1']);
  registerCommand('terminal.open', 'Abrir terminal externa', async () => {
    const doc = activeDocument();
    const folder = doc?.kind === 'file' ? dirName(doc.path) : workbench.folder;
    if (!folder) {
      notify('Abre una carpeta primero.', 'info');
      return;
    }
    try {
      await OpenTerminal(folder, workbench.env);
    } catch (err) {
      notify(`Terminal:\n${errorText(err)}`, 'error');
    }
  });
  registerCommand('code.definition', 'Ir a declaración', action('editor.action.revealDefinition'));
  registerCommand('code.implementation', 'Ir a implementación', action('editor.action.goToImplementation'));
  registerCommand('code.usages', 'Buscar usos', action('editor.action.goToReferences'));
  registerCommand('code.quickDoc', 'Documentación rápida', action('editor.action.showHover'));
  registerCommand('code.nextProblem', 'Siguiente problema', action('editor.action.marker.nextInFiles'));
}

const { KeyMod: M, KeyCode: K } = monaco;

const KEY_RULES: [number, string][] = [
  [M.CtrlCmd | K.KeyD, 'editor.action.copyLinesDownAction'],
  [M.CtrlCmd | K.KeyY, 'editor.action.deleteLines'],
  [M.Alt | K.KeyJ, 'editor.action.addSelectionToNextFindMatch'],
  [M.CtrlCmd | M.Alt | K.KeyJ, 'editor.action.selectHighlights'],
  [M.CtrlCmd | K.KeyW, 'editor.action.smartSelect.expand'],
  [M.CtrlCmd | M.Shift | K.KeyW, 'editor.action.smartSelect.shrink'],
  [M.CtrlCmd | M.Shift | K.UpArrow, 'editor.action.moveLinesUpAction'],
  [M.CtrlCmd | M.Shift | K.DownArrow, 'editor.action.moveLinesDownAction'],
  [M.CtrlCmd | K.KeyR, 'editor.action.startFindReplaceAction'],
  [M.Alt | K.Enter, 'editor.action.quickFix'],
  [M.CtrlCmd | M.Shift | K.Enter, 'editor.action.insertLineAfter'],
  [M.CtrlCmd | M.Shift | K.KeyU, 'editor.action.transformToUppercase'],
  [M.CtrlCmd | K.F12, 'editor.action.quickOutline'],
  [M.CtrlCmd | M.Shift | K.Slash, 'editor.action.blockComment'],
  [M.CtrlCmd | M.Shift | K.Minus, 'editor.foldAll'],
  [M.CtrlCmd | M.Shift | K.Equal, 'editor.unfoldAll'],
  [M.CtrlCmd | K.KeyB, 'editor.action.revealDefinition'],
  [M.CtrlCmd | M.Alt | K.KeyB, 'editor.action.goToImplementation'],
  [M.Alt | K.F7, 'editor.action.goToReferences'],
  [M.CtrlCmd | K.KeyQ, 'editor.action.showHover'],
  [K.F2, 'editor.action.marker.nextInFiles'],
  [M.Shift | K.F2, 'editor.action.marker.prevInFiles'],
];

const CONTEXT_ACTIONS: [id: string, label: string, group: string, order: number, command: string][] = [
  ['talvoro.run', 'Ejecutar archivo', '0_talvoro', 1, 'run.file'],
  ['talvoro.format', 'Formatear código', '0_talvoro', 2, 'code.format'],
  ['talvoro.surround', 'Rodear con…', '0_talvoro', 3, 'code.surround'],
  ['talvoro.snippet', 'Insertar snippet…', '0_talvoro', 4, 'code.snippet'],
  ['talvoro.findInFiles', 'Buscar en archivos', '0_talvoro', 5, 'search.files'],
  ['talvoro.git.diff', 'Git: Comparar con HEAD', 'z_git', 1, 'git.diff'],
  ['talvoro.git.log', 'Git: Historial del archivo', 'z_git', 2, 'git.fileLog'],
  ['talvoro.agents.selection', 'Agentes IA: enviar selección', 'z_git', 3, 'agents.sendSelection'],
];

/** The editor's own key rules and the context-menu entries of the commands registered so far. */
export function setupEditorKeys(): void {
  monaco.editor.addKeybindingRules(KEY_RULES.map(([keybinding, command]) => ({ keybinding, command })));
  for (const [id, label, menu, order, command] of CONTEXT_ACTIONS) {
    if (getCommand(command)) addEditorAction(id, label, () => void runCommand(command), { menu, order });
  }
}

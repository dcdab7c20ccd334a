// The database area: the connection tree in the side bar, SQL documents linked to connections,
// and the results pane of the bottom panel with its grid.

import './database.css';
import { errorText } from '../../base/paths';
import { DBConnected } from '../../platform/bridge';
import { activeDocument } from '../../editor/documents';
import { addEditorAction, editor } from '../../editor/editor';
import { monaco } from '../../editor/monaco';
import { el } from '../../ui/dom';
import { notify } from '../../ui/notify';
import { getCommand, registerCommand } from '../../workbench/commands';
import { registerSetup } from '../../workbench/contributions';
import { on } from '../../workbench/events';
import { registerStatusItem } from '../../workbench/statusitems';
import { registerView, toggleView } from '../../workbench/views';
import { isSqlDocument, openConsole, pickFileConnection, runSqlFile, runStatementAtCursor, updateDbStatusItem } from './console';
import { registerSqlCompletion } from './completion';
import { editConnection } from './dialog';
import { setupGrid } from './gridinput';
import { createResultsPane, stopQuery } from './results';
import { showResultsPanel } from './resulttabs';
import { setupTreeActions } from './treemenu';
import { db } from './state';
import { disconnectFrom, refreshNode, reloadConnections, renderDbTree, setupTree } from './tree';

registerView({
  id: 'database',
  location: 'sidebar',
  title: 'Base de datos',
  icon: 'database',
  order: 3,
  command: 'db.view',
  actions: [
    { command: 'db.new', icon: 'add', title: 'Nueva conexión' },
    { command: 'db.console', icon: 'terminal', title: 'Abrir consola de la conexión' },
    { command: 'db.refresh', icon: 'refresh', title: 'Refrescar' },
    { command: 'db.disconnect', icon: 'debug-disconnect', title: 'Desconectar' },
  ],
  create: (section) => section.append(el('div', { id: 'db-tree', class: 'tree db-tree', tabindex: '0' })),
});

registerStatusItem({ id: 'sb-db', align: 'right', order: 1, command: 'db.pick', icon: 'database', text: 'Sin conexión' });

function registerDbCommands(): void {
  registerCommand('db.view', 'Base de datos: mostrar conexiones', () => toggleView('database'));
  registerCommand('db.new', 'Base de datos: nueva conexión…', () => editConnection());
  registerCommand('db.console', 'Base de datos: abrir consola…', () => openConsole());
  registerCommand('db.run', 'Base de datos: ejecutar sentencia o selección (Ctrl+Enter)', runStatementAtCursor);
  registerCommand('db.runAll', 'Base de datos: ejecutar todo el archivo SQL', runSqlFile);
  registerCommand('db.stop', 'Base de datos: detener consulta', stopQuery);
  registerCommand('db.pick', 'Base de datos: cambiar conexión del archivo SQL…', () => pickFileConnection());
  registerCommand('db.results', 'Base de datos: mostrar resultados', showResultsPanel);
  registerCommand('db.refresh', 'Base de datos: refrescar', () => refreshNode(''));
  registerCommand('db.disconnect', 'Base de datos: desconectar', () => disconnectFrom());
  // A SQL file runs its statements on its connection; any other file runs as before.
  const runFile = getCommand('run.file');
  if (runFile) {
    registerCommand('run.file', runFile.title, (...args: unknown[]) => (isSqlDocument(activeDocument()) ? runSqlFile() : runFile.run(...args)), runFile.keys);
  }
}

async function initDatabaseView(): Promise<void> {
  const isSql = editor.createContextKey<boolean>('talvoroSql', false);
  const { KeyMod: M, KeyCode: K } = monaco;
  addEditorAction('talvoro.db.run', 'Ejecutar SQL (sentencia o selección)', () => void runStatementAtCursor(), { keys: [M.CtrlCmd | K.Enter], menu: '0_talvoro', order: 0, when: 'talvoroSql' });
  addEditorAction('talvoro.db.runAll', 'Ejecutar todo el archivo SQL', () => void runSqlFile(), { menu: '0_talvoro', order: 0.5, when: 'talvoroSql' });
  on('active', () => {
    const doc = activeDocument();
    isSql.set(isSqlDocument(doc));
    void updateDbStatusItem(doc);
  });
  setupTree();
  setupTreeActions();
  createResultsPane();
  setupGrid();
  registerSqlCompletion();
  await reloadConnections();
  try {
    for (const id of (await DBConnected()) ?? []) db.connectedIds.add(id);
  } catch {
    // Nothing is connected as far as the tree knows; a connect will tell.
  }
  renderDbTree();
}

registerSetup(() => {
  registerDbCommands();
  void updateDbStatusItem(null);
  initDatabaseView().catch((err) => notify(`Base de datos: ${errorText(err)}`, 'error'));
});

// The tree's context menus and what a double click or Enter does to a node: the actions that
// reach past the tree, to the dialog, the console and the schema filter.

import { errorText } from '../../base/paths';
import { clipboardSetText } from '../../platform/bridge';
import type { MenuItem } from '../../ui/contextmenu';
import { promptText } from '../../ui/modal';
import { notify, statusMessage } from '../../ui/notify';
import { generateSelect, openConsole, qualifiedName, viewTableData } from './console';
import { editConnection } from './dialog';
import { chooseSchemas } from './schemafilter';
import { connectionById, db, keyParts, treeActions } from './state';
import { connectTo, deleteConnection, disconnectFrom, moveGroup, moveToGroup, refreshNode, toggleNode } from './tree';

export async function activateNode(key: string): Promise<void> {
  const [kind, id, schema, table] = keyParts(key);
  if (kind === 't') return viewTableData(id!, schema!, table!);
  if (kind === 'col') return;
  const connect = kind === 'c' && !db.connectedIds.has(id!) && !db.expandedKeys.has(key);
  toggleNode(key);
  if (connect) await connectTo(id);
}

function copyText(text: string): void {
  void clipboardSetText(text).then(() => statusMessage('Copiado'), (err) => notify(errorText(err), 'error'));
}

export function nodeMenu(key: string): (MenuItem | '-')[] {
  const [kind, id, schema, table, column] = keyParts(key);
  const conn = id ? connectionById(id) : undefined;
  const refresh: (MenuItem | '-')[] = ['-', { label: 'Refrescar', icon: 'refresh', run: () => void refreshNode(key) }];
  if (kind === 'g') {
    return [
      { label: 'Nueva conexión en este grupo…', icon: 'add', run: () => void editConnection({ group: id }) },
      {
        label: 'Renombrar grupo…',
        icon: 'edit',
        run: async () => {
          const name = (await promptText('Renombrar grupo', id))?.trim();
          if (name && name !== id) await moveGroup(id!, name);
        },
      },
      { label: 'Desagrupar', icon: 'close', run: () => void moveGroup(id!, '') },
    ];
  }
  if (!conn) return [];
  if (kind === 'c') {
    return [
      db.connectedIds.has(conn.id)
        ? { label: 'Desconectar', icon: 'debug-disconnect', run: () => void disconnectFrom(conn.id) }
        : { label: 'Conectar', icon: 'plug', run: () => void connectTo(conn.id) },
      { label: 'Abrir consola', icon: 'terminal', run: () => void openConsole(conn.id) },
      '-',
      { label: 'Mover a grupo…', icon: 'folder', run: () => void moveToGroup(conn) },
      '-',
      { label: 'Editar conexión…', icon: 'edit', run: () => void editConnection(conn) },
      { label: 'Duplicar', icon: 'copy', run: () => void editConnection({ ...conn, id: '', name: `${conn.name} (copia)`, hasPassword: false }) },
      { label: 'Eliminar', icon: 'trash', key: 'Supr', run: () => void deleteConnection(conn.id) },
      ...refresh,
    ];
  }
  if (kind === 's') {
    return [
      { label: 'Abrir consola', icon: 'terminal', run: () => void openConsole(conn.id) },
      { label: 'Copiar nombre', icon: 'copy', run: () => copyText(schema!) },
      ...refresh,
    ];
  }
  if (kind === 't') {
    return [
      { label: 'Ver datos', icon: 'table', run: () => void viewTableData(conn.id, schema!, table!) },
      { label: 'Generar SELECT en la consola', icon: 'code', run: () => void generateSelect(conn.id, schema!, table!) },
      { label: 'Copiar nombre', icon: 'copy', run: () => copyText(table!) },
      { label: 'Copiar nombre completo', run: () => copyText(qualifiedName(conn, schema!, table!)) },
      ...refresh,
    ];
  }
  return [{ label: 'Copiar nombre', icon: 'copy', run: () => copyText(column!) }, ...refresh];
}

export function setupTreeActions(): void {
  treeActions.activate = (key) => void activateNode(key);
  treeActions.menu = nodeMenu;
  treeActions.chooseSchemas = (conn, anchor) => void chooseSchemas(conn, anchor);
  treeActions.newConnection = () => void editConnection();
}

// What the database views share: the stored connections, which of them have a session, and the
// tree's loaded catalogue, which the console's completion and the result editing read too.

import type { SqlDialect } from '../../base/sqlsplit';
import { baseName } from '../../base/paths';
import type { Column, Conn, Schemas, Table } from '../../platform/types';
import type { MenuItem } from '../../ui/contextmenu';

export interface DriverInfo {
  label: string;
  port: number;
  icon: string;
}

export const driverInfo: Record<Conn['driver'], DriverInfo> = {
  mysql: { label: 'MySQL / MariaDB', port: 3306, icon: 'database' },
  postgres: { label: 'PostgreSQL', port: 5432, icon: 'database' },
  sqlite: { label: 'SQLite', port: 0, icon: 'file' },
  sqlserver: { label: 'SQL Server', port: 1433, icon: 'database' },
};

export const DRIVERS = Object.keys(driverInfo) as Conn['driver'][];

/** A loaded level of the tree: a connection's schemas, a schema's tables or a table's columns. */
export type TreeChildren = Schemas | Table[] | Column[];

export const db = {
  connectionList: [] as Conn[],
  connectedIds: new Set<string>(),
  expandedKeys: new Set<string>(),
  collapsedGroups: new Set<string>(),
  treeCache: new Map<string, TreeChildren>(),
  treeErrors: new Map<string, string>(),
  loadingKeys: new Set<string>(),
  selectedKey: '',
};

/** Tree keys: the node's parts joined with NUL, which no name can hold. */
export function treeKey(...parts: string[]): string {
  return parts.join('\0');
}

export function keyParts(key: string): string[] {
  return key ? key.split('\0') : [];
}

export function connectionById(id: string): Conn | undefined {
  return db.connectionList.find((c) => c.id === id);
}

export function dialectOf(conn: Conn): SqlDialect {
  return conn.driver;
}

export function connectionAddress(conn: Conn): string {
  if (conn.driver === 'sqlite') return baseName(conn.file ?? '');
  let text = conn.host || 'localhost';
  if (conn.port) text += `:${conn.port}`;
  if (conn.database) text += `/${conn.database}`;
  return text;
}

export function schemaVisible(conn: Conn, schema: string): boolean {
  return !conn.schemas?.length || conn.schemas.includes(schema);
}

/** The connection of the selected row; "" for none or a group. */
export function selectedConnectionId(): string {
  const [kind, id] = keyParts(db.selectedKey);
  return kind && kind !== 'g' ? id ?? '' : '';
}

// Loads resolve these once none remains, so a refresh can wait for a complete tree.
let idleWaiters: (() => void)[] = [];

export function whenLoadsDone(): Promise<void> {
  if (!db.loadingKeys.size) return Promise.resolve();
  return new Promise((resolve) => idleWaiters.push(resolve));
}

export function loadsDone(): void {
  if (db.loadingKeys.size) return;
  const waiters = idleWaiters;
  idleWaiters = [];
  for (const resolve of waiters) resolve();
}

/**
 * What the tree's rows do beyond unfolding: the modules above the tree (dialog, console, menus)
 * fill these in when the area is set up.
 */
export const treeActions = {
  activate: (_key: string): void => {},
  menu: (_key: string): (MenuItem | '-')[] => [],
  chooseSchemas: (_conn: Conn, _anchor: HTMLElement): void => {},
  newConnection: (): void => {},
};

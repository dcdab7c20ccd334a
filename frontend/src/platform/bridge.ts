// The page's only door to the back end: one asynchronous function per bound operation (same
// name, same arguments in the same order), the back-end events, and the functions of the
// window shell. Views import from here and never speak to the socket themselves.

import type { Machine } from '../base/machine';
import { createBridge, pageSocket, type EventHandler } from './transport';
import type {
  Branch,
  Column,
  ConfigPaths,
  Conn,
  Decl,
  Entry,
  Env,
  FileContent,
  GitFile,
  GitRemoteOperation,
  Info,
  LogEntry,
  LspInfo,
  Query,
  QueryResult,
  ReplaceResult,
  RowChange,
  RunEvent,
  Schemas,
  SearchResult,
  Settings,
  State,
  Status,
  Table,
  TermData,
  TermExit,
} from './types';

const bridge = createBridge(pageSocket);

function call<T>(op: string, args: unknown[]): Promise<T> {
  return bridge.call<T>(op, args);
}

/** Back-end events and the arguments each delivery carries. */
export interface BridgeEvents {
  'app:close-requested': [];
  'run:event': [event: RunEvent];
  'term:data': [data: TermData];
  'term:exit': [exit: TermExit];
  'lsp:msg': [key: string, message: string];
  'lsp:log': [key: string, text: string];
  'lsp:exit': [key: string, text: string];
}

/** Runs the handler on every delivery of the event, with the event's arguments. */
export function onEvent<K extends keyof BridgeEvents>(
  name: K,
  handler: (...args: BridgeEvents[K]) => void,
): void {
  bridge.onEvent(name, handler as EventHandler);
}

// ---- Application
export function Version(): Promise<string> {
  return call('Version', []);
}
export function SetDirty(dirty: boolean): Promise<void> {
  return call('SetDirty', [dirty]);
}
export function Quit(): Promise<void> {
  return call('Quit', []);
}

// ---- Settings, workbench state, snippets
export function GetSettings(): Promise<Settings> {
  return call('GetSettings', []);
}
export function GetDefaultSettings(): Promise<Settings> {
  return call('GetDefaultSettings', []);
}
export function GetConfigPaths(): Promise<ConfigPaths> {
  return call('GetConfigPaths', []);
}
export function GetSnippets(): Promise<string> {
  return call('GetSnippets', []);
}
export function GetState(): Promise<State> {
  return call('GetState', []);
}
export function SaveState(state: State): Promise<void> {
  return call('SaveState', [state]);
}

// ---- Environments and WSL paths
export function HostInfo(): Promise<Machine> {
  return call('HostInfo', []);
}
export function ListDistros(): Promise<string[] | null> {
  return call('ListDistros', []);
}
export function WSLHome(distro: string): Promise<string> {
  return call('WSLHome', [distro]);
}
export function WSLPath(distro: string, linuxPath: string): Promise<string> {
  return call('WSLPath', [distro, linuxPath]);
}
export function EffectiveEnv(path: string, env: Env): Promise<Env> {
  return call('EffectiveEnv', [path, env]);
}

// ---- Files and dialogs
export function ListDir(folder: string): Promise<Entry[] | null> {
  return call('ListDir', [folder]);
}
export function ReadFile(path: string): Promise<FileContent> {
  return call('ReadFile', [path]);
}
export function WriteFile(path: string, content: string, eol: string, bom: boolean): Promise<number> {
  return call('WriteFile', [path, content, eol, bom]);
}
export function ModTime(path: string): Promise<number> {
  return call('ModTime', [path]);
}
export function CreateFile(path: string): Promise<void> {
  return call('CreateFile', [path]);
}
export function CreateDir(path: string): Promise<void> {
  return call('CreateDir', [path]);
}
export function Rename(oldPath: string, newPath: string): Promise<void> {
  return call('Rename', [oldPath, newPath]);
}
export function Delete(path: string): Promise<void> {
  return call('Delete', [path]);
}
export function JoinPath(folder: string, name: string): Promise<string> {
  return call('JoinPath', [folder, name]);
}
export function ListFiles(root: string): Promise<string[] | null> {
  return call('ListFiles', [root]);
}
export function RevealInExplorer(path: string): Promise<void> {
  return call('RevealInExplorer', [path]);
}
export function OpenFolderDialog(initialFolder: string): Promise<string> {
  return call('OpenFolderDialog', [initialFolder]);
}
export function OpenFileDialog(initialFolder: string): Promise<string> {
  return call('OpenFileDialog', [initialFolder]);
}
export function SaveAsDialog(initialFolder: string, suggestedName: string): Promise<string> {
  return call('SaveAsDialog', [initialFolder, suggestedName]);
}

// ---- Search and replace
export function Search(root: string, query: Query): Promise<SearchResult> {
  return call('Search', [root, query]);
}
export function CancelSearch(): Promise<void> {
  return call('CancelSearch', []);
}
export function ReplaceInFiles(files: string[], query: Query, replacement: string): Promise<ReplaceResult> {
  return call('ReplaceInFiles', [files, query, replacement]);
}

// ---- Running, formatting, external terminal
export function RunFile(path: string, languageId: string, env: Env): Promise<void> {
  return call('RunFile', [path, languageId, env]);
}
export function RunCommand(folder: string, commandLine: string, env: Env): Promise<void> {
  return call('RunCommand', [folder, commandLine, env]);
}
export function StopRun(): Promise<boolean> {
  return call('StopRun', []);
}
export function Format(path: string, languageId: string, content: string, env: Env): Promise<string> {
  return call('Format', [path, languageId, content, env]);
}
export function DetectTools(env: Env): Promise<Record<string, string> | null> {
  return call('DetectTools', [env]);
}
export function OpenTerminal(folder: string, env: Env): Promise<void> {
  return call('OpenTerminal', [folder, env]);
}

// ---- Integrated terminals and agents
export function TermStart(id: string, folder: string, env: Env, cols: number, rows: number): Promise<Env> {
  return call('TermStart', [id, folder, env, cols, rows]);
}
export function TermStartAgent(id: string, agent: string, folder: string, env: Env, cols: number, rows: number): Promise<Env> {
  return call('TermStartAgent', [id, agent, folder, env, cols, rows]);
}
export function TermWrite(id: string, data: string): Promise<void> {
  return call('TermWrite', [id, data]);
}
export function TermResize(id: string, cols: number, rows: number): Promise<void> {
  return call('TermResize', [id, cols, rows]);
}
/** The page's emulator has drawn `units` more characters of the session's output. */
export function TermAck(id: string, units: number): Promise<void> {
  return call('TermAck', [id, units]);
}
export function TermClose(id: string): Promise<void> {
  return call('TermClose', [id]);
}
export function TermCloseAll(): Promise<void> {
  return call('TermCloseAll', []);
}

// ---- Language servers
export function LspStart(languageId: string, folder: string, env: Env, clientId: string): Promise<LspInfo> {
  return call('LspStart', [languageId, folder, env, clientId]);
}
export function LspSend(key: string, message: string): Promise<void> {
  return call('LspSend', [key, message]);
}
export function LspStop(key: string): Promise<void> {
  return call('LspStop', [key]);
}
export function LspStopAll(): Promise<void> {
  return call('LspStopAll', []);
}
export function LspInstallCommand(languageId: string, folder: string, env: Env): Promise<string> {
  return call('LspInstallCommand', [languageId, folder, env]);
}
export function LspInstall(languageId: string, folder: string, env: Env): Promise<void> {
  return call('LspInstall', [languageId, folder, env]);
}

// ---- Version control
export function GitStatus(folder: string): Promise<Status | null> {
  return call('GitStatus', [folder]);
}
export function GitShow(root: string, revision: string, rel: string): Promise<string> {
  return call('GitShow', [root, revision, rel]);
}
export function GitStage(root: string, paths: string[]): Promise<void> {
  return call('GitStage', [root, paths]);
}
export function GitUnstage(root: string, paths: string[]): Promise<void> {
  return call('GitUnstage', [root, paths]);
}
export function GitDiscard(root: string, paths: string[]): Promise<void> {
  return call('GitDiscard', [root, paths]);
}
export function GitCommit(root: string, message: string, amend: boolean): Promise<string> {
  return call('GitCommit', [root, message, amend]);
}
export function GitBranches(root: string): Promise<Branch[] | null> {
  return call('GitBranches', [root]);
}
export function GitCheckout(root: string, branch: string, remote: boolean): Promise<void> {
  return call('GitCheckout', [root, branch, remote]);
}
export function GitCreateBranch(root: string, name: string): Promise<void> {
  return call('GitCreateBranch', [root, name]);
}
export function GitLog(root: string, rel: string, max: number): Promise<LogEntry[] | null> {
  return call('GitLog', [root, rel, max]);
}
export function GitCommitFiles(root: string, hash: string): Promise<GitFile[] | null> {
  return call('GitCommitFiles', [root, hash]);
}
export function GitInit(folder: string): Promise<void> {
  return call('GitInit', [folder]);
}
export function GitRemote(root: string, operation: GitRemoteOperation, setUpstream: boolean): Promise<void> {
  return call('GitRemote', [root, operation, setUpstream]);
}

// ---- Database client
export function DBConnections(): Promise<Conn[] | null> {
  return call('DBConnections', []);
}
export function DBSaveConnection(conn: Conn, password: string, keepPassword: boolean): Promise<Conn> {
  return call('DBSaveConnection', [conn, password, keepPassword]);
}
export function DBSetConnectionView(id: string, group: string, schemas: string[]): Promise<void> {
  return call('DBSetConnectionView', [id, group, schemas]);
}
export function DBDeleteConnection(id: string): Promise<void> {
  return call('DBDeleteConnection', [id]);
}
export function DBConsole(id: string): Promise<string> {
  return call('DBConsole', [id]);
}
export function DBFileConnection(path: string): Promise<string> {
  return call('DBFileConnection', [path]);
}
export function DBSetFileConnection(path: string, id: string): Promise<void> {
  return call('DBSetFileConnection', [path, id]);
}
export function DBTest(conn: Conn, password: string, useStoredPassword: boolean): Promise<void> {
  return call('DBTest', [conn, password, useStoredPassword]);
}
export function DBConnect(id: string): Promise<void> {
  return call('DBConnect', [id]);
}
export function DBDisconnect(id: string): Promise<void> {
  return call('DBDisconnect', [id]);
}
export function DBConnected(): Promise<string[] | null> {
  return call('DBConnected', []);
}
export function DBSchemas(id: string): Promise<Schemas> {
  return call('DBSchemas', [id]);
}
export function DBTables(id: string, schema: string): Promise<Table[] | null> {
  return call('DBTables', [id, schema]);
}
export function DBColumns(id: string, schema: string, table: string): Promise<Column[] | null> {
  return call('DBColumns', [id, schema, table]);
}
export function DBQuery(id: string, sql: string, limit: number): Promise<QueryResult> {
  return call('DBQuery', [id, sql, limit]);
}
export function DBCancel(id: string): Promise<boolean> {
  return call('DBCancel', [id]);
}
export function DBApplyChanges(id: string, schema: string, table: string, changes: RowChange[]): Promise<void> {
  return call('DBApplyChanges', [id, schema, table, changes]);
}

// ---- Declaration index (bound, not called by the page)
export function ImportIndex(roots: string[]): Promise<Decl[] | null> {
  return call('ImportIndex', [roots]);
}
export function ImportFileDecls(path: string): Promise<Decl[] | null> {
  return call('ImportFileDecls', [path]);
}

// ---- System information
export function SystemInfo(): Promise<Info> {
  return call('SystemInfo', []);
}

// ---- Window shell

export function windowSetTitle(text: string): Promise<void> {
  document.title = text;
  return call('window.setTitle', [text]);
}
export function windowMinimise(): Promise<void> {
  return call('window.minimise', []);
}
export function windowToggleMaximise(): Promise<void> {
  return call('window.toggleMaximise', []);
}
export async function windowIsMaximised(): Promise<boolean> {
  return (await call<unknown>('window.isMaximised', [])) === true;
}
/** Asks the shell to close the window the way Alt+F4 would (the close protocol applies). */
export function windowClose(): Promise<void> {
  return call('window.close', []);
}
/** Starts moving the window with the mouse; called on a press in the title bar. */
export function windowStartDrag(): Promise<void> {
  return call('window.startDrag', []);
}
/** Opens a URL in the system's browser. */
export function openExternal(url: string): Promise<void> {
  return call('window.openURL', [url]);
}

// Without a desktop window (browser mode) the back end has no clipboard to offer and answers
// with an error; the browser's own clipboard serves then.

export async function clipboardGetText(): Promise<string> {
  try {
    return (await call<string | null>('window.clipboardGetText', [])) ?? '';
  } catch (err) {
    const clipboard = globalThis.navigator?.clipboard;
    if (!clipboard) throw err;
    return clipboard.readText();
  }
}
export async function clipboardSetText(text: string): Promise<void> {
  try {
    await call('window.clipboardSetText', [text]);
  } catch (err) {
    const clipboard = globalThis.navigator?.clipboard;
    if (!clipboard) throw err;
    await clipboard.writeText(text);
  }
}

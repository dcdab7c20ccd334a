// Records exchanged with the back end, under their JSON keys. A list the back end has no
// value for arrives as null, so such lists are typed `T[] | null` and read as empty. Keys the
// back end leaves out when empty are optional. 64-bit integers arrive as plain numbers.

/** Map from environment kind ("windows", "wsl") to a command template. */
export type KindMap = Record<string, string>;

/** Execution environment: Windows itself, or one named WSL distribution. */
export interface Env {
  kind: string; // "windows" or "wsl"; anything other than "wsl" behaves as Windows
  distro: string;
}

// ---- settings and workbench state

export interface EditorSettings {
  theme: string;
  fontFamily: string;
  fontSize: number;
  fontLigatures: boolean;
  tabSize: number;
  insertSpaces: boolean;
  wordWrap: string;
  minimap: boolean;
  renderWhitespace: string;
  stickyScroll: boolean;
  bracketPairColorization: boolean;
  formatOnSave: boolean;
  autoSave: boolean;
  trimTrailingWhitespace: boolean;
}

export interface LanguageSettings {
  tabSize?: number; // absent or 0: the editor's value applies
  insertSpaces?: boolean; // absent: the editor's value applies
  run: KindMap | null;
  format?: KindMap;
  version?: KindMap;
  formatOnSave?: boolean; // absent: the editor's value applies
  lsp?: KindMap;
  lspInstall?: KindMap;
  lspSettings?: Record<string, unknown>;
}

export interface AgentSettings {
  name: string;
  command: KindMap | null;
  install?: KindMap;
}

export interface Settings {
  editor: EditorSettings;
  defaultEnv: Env;
  lspEnabled: boolean;
  searchExclude: string;
  terminal: KindMap | null;
  integratedTerminal: KindMap | null;
  agents: AgentSettings[] | null;
  languages: Record<string, LanguageSettings> | null;
}

export interface State {
  folders?: string[];
  activeFolder?: string;
  folder?: string;
  env: Env;
  openFiles: string[] | null;
  active: string;
  recent: string[] | null;
  layout?: Record<string, unknown>;
}

export interface ConfigPaths {
  settings: string;
  snippets: string;
}

// ---- files

export interface Entry {
  name: string;
  path: string;
  isDir: boolean;
}

export interface FileContent {
  path: string;
  content: string;
  eol: string; // "\r\n" or "\n"
  bom: boolean;
  modTime: number; // milliseconds since 1970-01-01 UTC
}

// ---- search and replace

export interface Query {
  pattern: string;
  regex: boolean;
  caseSensitive: boolean;
  wholeWord: boolean;
  include: string;
  exclude: string;
  maxResults: number; // 0 or less: the back end's default
  /** Shared by the calls of one search (one per folder); a newer one cancels the older. 0: none. */
  generation?: number;
}

export interface Match {
  line: number; // from 1
  col: number; // UTF-16 code units from 0
  len: number;
  preview: string;
  prevCol: number;
}

export interface FileResult {
  path: string;
  rel: string;
  matches: Match[] | null;
}

/** Result of `Search`. */
export interface SearchResult {
  files: FileResult[] | null;
  total: number;
  truncated: boolean;
  scanned: number;
}

export interface ReplaceResult {
  files: number;
  replacements: number;
}

// ---- running, terminals, language servers

/** One "run:event" notification. */
export interface RunEvent {
  stream: 'info' | 'stdout' | 'stderr' | 'exit';
  data: string;
  exitCode: number;
  millis: number;
}

export interface TermData {
  id: string;
  data: string;
}

export interface TermExit {
  id: string;
  code: number;
}

export interface LspInfo {
  key: string; // empty when no server was started
  env: Env;
  command: string;
  settings: Record<string, unknown> | null;
  rootUri: string;
}

// ---- version control

/** One changed file of a repository or of a commit. */
export interface GitFile {
  path: string;
  rel: string;
  origRel?: string;
  index: string;
  work: string;
  conflict: boolean;
}

export interface Status {
  root: string;
  env: Env;
  branch: string;
  head: string;
  upstream: string;
  ahead: number;
  behind: number;
  files: GitFile[] | null;
}

export interface Branch {
  name: string;
  remote: boolean;
  current: boolean;
  upstream: string;
  when: string;
  subject: string;
}

export interface LogEntry {
  hash: string;
  short: string;
  author: string;
  date: string;
  subject: string;
}

export type GitRemoteOperation = 'push' | 'pull' | 'fetch';

// ---- database client

export interface Conn {
  id: string; // empty for a connection not yet saved
  name: string;
  driver: 'mysql' | 'postgres' | 'sqlserver' | 'sqlite';
  host?: string;
  port?: number;
  user?: string;
  database?: string;
  file?: string;
  params?: string;
  hasPassword: boolean;
  group?: string;
  schemas?: string[];
}

export interface Schemas {
  names: string[] | null;
  current: string;
}

export interface Table {
  name: string;
  kind: 'table' | 'view';
}

export interface Column {
  name: string;
  type: string;
  nullable: boolean;
  key?: string;
}

/** A cell of a query result: text, or null for SQL NULL. */
export type Cell = string | null;

/** Result of `DBQuery`. */
export interface QueryResult {
  columns: string[] | null; // null for a statement that returns no rows
  types: string[] | null;
  rows: Cell[][] | null;
  affected: number; // -1 when unknown and for row-returning statements
  truncated: boolean;
  millis: number;
}

export interface RowChange {
  op: 'insert' | 'update' | 'delete';
  key?: Record<string, Cell>;
  values?: Record<string, Cell>;
}

// ---- declaration index and system information

export interface Decl {
  lang: 'java' | 'php';
  fqn: string;
  name: string;
  kind: string;
  path: string;
}

export interface Disk {
  path: string;
  label: string;
  fs: string;
  kind: string; // "fixed", "removable", "network" or "ram"
  total: number;
  free: number;
}

/** Result of `SystemInfo`. */
export interface Info {
  os: string;
  osVersion: string;
  arch: string;
  host: string;
  user: string;
  cpu: string;
  cores: number;
  uptimeSec: number;
  memTotal: number;
  memFree: number;
  disks: Disk[] | null;
  runtimeVersion: string;
  webView2: string;
  processMem: number;
}

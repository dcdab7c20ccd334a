// The workbench's events: one table of topics and the arguments each delivery carries, so a
// listener and its publisher cannot disagree on either. Areas talk to each other through these,
// never through each other's modules.

import type { Env, Settings } from '../platform/types';

/** A document as events name it: where it comes from and what kind it is. */
export interface DocumentRef {
  readonly kind: string;
  readonly path: string;
}

export interface WorkbenchEvents {
  /** Another document is shown (null: none is), or the shown one changed its language. */
  active: [doc: DocumentRef | null];
  /** Documents were opened, closed or renamed. */
  documents: [];
  /** A document's unsaved or changed-on-disk mark changed. */
  marks: [doc: DocumentRef];
  saved: [doc: DocumentRef];
  settings: [settings: Settings];
  /** The open projects changed; the explorer lists them. */
  folders: [folders: string[]];
  /** The active project changed. */
  folder: [path: string];
  /** Files changed under a folder (all listed folders when none is named). */
  'fs-changed': [folder?: string];
  /** The explorer listed its folders again. */
  'files-changed': [];
  /** Show a file in the explorer's tree. */
  reveal: [path: string];
  'project.activate': [path: string];
  'project.remove': [path: string];
  /** A command was registered. */
  commands: [];
  /** A side-bar view was brought to front. */
  'view-shown': [id: string];
  /** The repository status of the active folder changed; workbench.git holds it. */
  git: [];
  /** The environment commands of the active folder run in. */
  env: [env: Env];
  /** A run started from the run pane began (true) or a run ended (false). */
  running: [flag: boolean];
  /** A language's server became ready or ended. */
  lsp: [language: string];
}

type Topic = keyof WorkbenchEvents;
type Handler<K extends Topic> = (...args: WorkbenchEvents[K]) => void;

// Stored untyped: on() and emit() are the only doors, and both check the topic's arguments.
const handlers = new Map<Topic, ((...args: unknown[]) => void)[]>();

/** Handlers run synchronously, in the order they were added. */
export function on<K extends Topic>(topic: K, handler: Handler<K>): void {
  const list = handlers.get(topic) ?? [];
  list.push(handler as (...args: unknown[]) => void);
  handlers.set(topic, list);
}

export function emit<K extends Topic>(topic: K, ...args: WorkbenchEvents[K]): void {
  for (const handler of handlers.get(topic) ?? []) handler(...args);
}

// One language client: the server of one editor language for the active folder. It speaks the
// protocol itself; the back end only carries its messages. What reaches beyond the one server
// (the workbench, other clients, the diagnostics of the page) goes through its host.

import { LspSend, LspStart, LspStop } from '../../platform/bridge';
import type { Env, LspInfo } from '../../platform/types';
import { baseName, envLabel, errorText } from '../../base/paths';
import type { monaco } from '../../editor/monaco';
import {
  announcedLanguage, CLIENT_CAPABILITIES, configurationFor, QUIET_ERROR_CODES, saveIncludesText, sectionName,
  serverName, syncKind, type Capabilities, type Diagnostic,
} from './protocol';

export type ClientState = 'stopped' | 'starting' | 'ready' | 'error' | 'disabled';

export interface ClientHost {
  folder(): string;
  env(): Env;
  clientInstanceId: string;
  /** Every client start waits for the servers of an earlier page load to be stopped. */
  barrier(): Promise<unknown>;
  /** Announces a key; an exit already seen for it is handed back. */
  registerKey(key: string, client: LanguageClient): string | undefined;
  forgetKey(key: string): void;
  stateChanged(client: LanguageClient): void;
  setDiagnostics(language: string, uri: string, list: Diagnostic[]): void;
  applyWorkspaceEdit(edit: unknown): boolean;
  notifyUser(text: string, level: 'info' | 'error'): void;
  modelsOf(language: string): monaco.editor.ITextModel[];
}

interface Pending {
  resolve: (value: unknown) => void;
  reject: (err: Error) => void;
  timer: ReturnType<typeof setTimeout>;
  method: string;
  started: number;
}

export interface CancelToken {
  isCancellationRequested: boolean;
  onCancellationRequested(listener: () => void): unknown;
}

type Message = { id?: number | string; method?: string; params?: any; result?: unknown; error?: { code: number; message: string } };

export const LOG_LIMIT = 3000;
const LOG_DROP = 1000;
const INITIALIZE_TIMEOUT_MS = 120_000;
const SEND_FAILURE_GRACE_MS = 2_000;

const timeOfDay = () => new Date().toLocaleTimeString();

export class LanguageClient {
  key = '';
  info: LspInfo | null = null;
  state: ClientState = 'stopped';
  caps: Capabilities = {};
  nextId = 1;
  readonly pending = new Map<number, Pending>();
  readonly open = new Set<string>();
  readonly log: string[] = [];
  readonly progress = new Map<string | number, Record<string, unknown>>();
  everReady = false;
  stopping = false;
  /** The server process has ended; its end was handled once, by onExit. */
  ended = false;
  private exitHandler: ((text: string) => void) | null = null;

  constructor(readonly lang: string, readonly restarts: number, private readonly host: ClientHost) {}

  get name(): string {
    return serverName(this.info?.command ?? '', this.lang);
  }

  get envLabel(): string {
    return envLabel(this.info?.env ?? this.host.env());
  }

  /** Whose end is handled by the page-wide bookkeeping (restarts, the prompt). */
  onEnded(handler: (text: string) => void): void {
    this.exitHandler = handler;
  }

  private setState(state: ClientState): void {
    this.state = state;
    this.host.stateChanged(this);
  }

  logLine(text: string): void {
    this.log.push(`[${timeOfDay()}] ${text}\n`);
    if (this.log.length > LOG_LIMIT) this.log.splice(0, LOG_DROP);
  }

  async start(): Promise<void> {
    this.setState('starting');
    await this.host.barrier();
    if (this.stopping) return;
    const folder = this.host.folder();
    const info = await LspStart(this.lang, folder, this.host.env(), this.host.clientInstanceId);
    this.info = info;
    if (!info.key) {
      this.setState('disabled');
      return;
    }
    this.key = info.key;
    this.logLine(`start ${info.command} en ${envLabel(info.env)} · raíz ${info.rootUri}`);
    const earlyExit = this.host.registerKey(info.key, this);
    if (this.stopping) {
      this.host.forgetKey(info.key);
      LspStop(info.key).catch(() => undefined);
      return;
    }
    // A server that died before its start was answered: its end is handled now, not after
    // the initialize answer that will never come.
    if (earlyExit !== undefined) {
      this.onExit(earlyExit);
      return;
    }
    const result = (await this.request('initialize', {
      processId: null,
      clientInfo: { name: 'talvoro', version: '0.1' },
      rootUri: info.rootUri,
      rootPath: folder,
      workspaceFolders: [{ uri: info.rootUri, name: baseName(folder) }],
      initializationOptions: this.lang === 'go' ? (info.settings ?? {}) : {},
      capabilities: CLIENT_CAPABILITIES,
    }, INITIALIZE_TIMEOUT_MS)) as { capabilities?: Capabilities; serverInfo?: { name?: string; version?: string } } | null;
    if (this.stopping || this.ended) return;
    if (!result?.capabilities) throw new Error('initialize falló (ver log del servidor)');
    this.caps = result.capabilities;
    this.notify('initialized', {});
    const section = sectionName(this.lang);
    if (info.settings && section) this.notify('workspace/didChangeConfiguration', { settings: { [section]: info.settings } });
    this.everReady = true;
    const server = [result.serverInfo?.name, result.serverInfo?.version].filter(Boolean).join(' ');
    this.logLine(`listo · servidor ${server}`);
    this.state = 'ready';
    for (const model of this.host.modelsOf(this.lang)) this.didOpen(model);
    this.host.stateChanged(this);
  }

  // ---- messages ----------------------------------------------------------------------------

  // The back end hands one server's LspSend calls to it in the order they were sent, so each
  // message leaves at once, in the task that sends it, without waiting for the answer to the
  // one before: a completion asked with "." does not wait for the round trip of the change
  // that typed it.
  send(message: object): void {
    const id = 'id' in message && 'method' in message ? (message.id as number) : undefined;
    LspSend(this.key, JSON.stringify(message)).catch((err) => {
      this.logLine(`send: ${errorText(err)}`);
      // A request that never left has no answer to wait for. The server's end, which usually
      // explains why, is reported right after; it gets a moment to settle the request first.
      if (id !== undefined) setTimeout(() => this.fail(id, err), SEND_FAILURE_GRACE_MS);
    });
  }

  request<T = unknown>(method: string, params: unknown, timeoutMs = 15_000, token?: CancelToken): Promise<T | null> {
    const id = this.nextId++;
    return new Promise<T | null>((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        this.logLine(`${method}: timeout`);
        reject(new Error(`${method}: timeout`));
      }, timeoutMs);
      this.pending.set(id, { resolve: resolve as (v: unknown) => void, reject, timer, method, started: performance.now() });
      token?.onCancellationRequested(() => {
        const entry = this.pending.get(id);
        if (!entry) return;
        clearTimeout(entry.timer);
        this.pending.delete(id);
        this.notify('$/cancelRequest', { id });
        resolve(null);
      });
      this.send({ jsonrpc: '2.0', id, method, params });
    });
  }

  notify(method: string, params: unknown): void {
    this.send({ jsonrpc: '2.0', method, params });
  }

  respond(id: number | string, result: unknown, error?: { code: number; message: string }): void {
    this.send(error ? { jsonrpc: '2.0', id, error } : { jsonrpc: '2.0', id, result: result ?? null });
  }

  private settle(id: number | string, result: unknown): void {
    const entry = this.pending.get(id as number);
    if (!entry) return;
    clearTimeout(entry.timer);
    this.pending.delete(id as number);
    entry.resolve(result);
  }

  private fail(id: number, err: unknown): void {
    const entry = this.pending.get(id);
    if (!entry) return;
    clearTimeout(entry.timer);
    this.pending.delete(id);
    entry.reject(new Error(`${entry.method}: ${errorText(err)}`));
  }

  private settleAll(): void {
    for (const id of [...this.pending.keys()]) this.settle(id, null);
  }

  handle(message: Message): void {
    const hasId = message.id !== undefined && message.id !== null;
    if (hasId && !message.method) {
      const entry = this.pending.get(message.id as number);
      if (!entry) return;
      // Round trips show in the browser's performance timeline (bench/completion reads them).
      performance.measure(`lsp ${entry.method}`, { start: entry.started });
      if (message.error) {
        if (!QUIET_ERROR_CODES.includes(message.error.code)) this.logLine(`${entry.method} error: ${message.error.message}`);
        this.settle(message.id!, null);
      } else {
        this.settle(message.id!, message.result);
      }
      return;
    }
    if (hasId) this.answer(message.id!, message.method!, message.params);
    else if (message.method) this.onNotification(message.method, message.params);
  }

  private answer(id: number | string, method: string, params: any): void {
    const root = this.info?.rootUri ?? '';
    switch (method) {
      case 'workspace/configuration':
        this.respond(id, (params?.items ?? []).map((item: { section?: string }) =>
          configurationFor(this.lang, this.info?.settings ?? null, item?.section)));
        return;
      case 'client/registerCapability':
      case 'client/unregisterCapability':
      case 'window/workDoneProgress/create':
        this.respond(id, null);
        return;
      case 'workspace/workspaceFolders':
        this.respond(id, [{ uri: root, name: baseName(this.host.folder()) }]);
        return;
      case 'window/showMessageRequest':
        this.host.notifyUser(`${this.name}: ${params?.message ?? ''}`, params?.type === 1 ? 'error' : 'info');
        this.respond(id, null);
        return;
      case 'workspace/applyEdit':
        this.respond(id, { applied: this.host.applyWorkspaceEdit(params?.edit) });
        return;
      default:
        this.respond(id, null, { code: -32601, message: `unsupported: ${method}` });
    }
  }

  private onNotification(method: string, params: any): void {
    switch (method) {
      case 'textDocument/publishDiagnostics':
        this.host.setDiagnostics(this.lang, params?.uri ?? '', params?.diagnostics ?? []);
        return;
      case 'window/logMessage':
        this.logLine(String(params?.message ?? ''));
        return;
      case 'window/showMessage':
        this.logLine(String(params?.message ?? ''));
        if (params?.type === 1 || params?.type === 2) {
          this.host.notifyUser(`${this.name}: ${params.message}`, params.type === 1 ? 'error' : 'info');
        }
        return;
      case '$/progress': {
        const token = params?.token;
        const value = params?.value ?? {};
        if (value.kind === 'end') this.progress.delete(token);
        else this.progress.set(token, { ...this.progress.get(token), ...value });
        this.host.stateChanged(this);
        return;
      }
    }
  }

  // ---- documents ---------------------------------------------------------------------------

  didOpen(model: monaco.editor.ITextModel): void {
    const uri = model.uri.toString();
    if (this.state !== 'ready' || this.open.has(uri)) return;
    this.open.add(uri);
    this.notify('textDocument/didOpen', {
      textDocument: {
        uri, languageId: announcedLanguage(this.lang, model.uri.path), version: model.getVersionId(), text: model.getValue(),
      },
    });
  }

  didChange(model: monaco.editor.ITextModel, event: monaco.editor.IModelContentChangedEvent): void {
    const uri = model.uri.toString();
    if (!this.open.has(uri)) return;
    const contentChanges = syncKind(this.caps) === 2
      ? event.changes.map((c) => ({
        range: {
          start: { line: c.range.startLineNumber - 1, character: c.range.startColumn - 1 },
          end: { line: c.range.endLineNumber - 1, character: c.range.endColumn - 1 },
        },
        rangeLength: c.rangeLength,
        text: c.text,
      }))
      : [{ text: model.getValue() }];
    this.notify('textDocument/didChange', { textDocument: { uri, version: model.getVersionId() }, contentChanges });
  }

  didSave(model: monaco.editor.ITextModel): void {
    const uri = model.uri.toString();
    if (!this.open.has(uri)) return;
    const params: Record<string, unknown> = { textDocument: { uri } };
    if (saveIncludesText(this.caps)) params.text = model.getValue();
    this.notify('textDocument/didSave', params);
  }

  didClose(uri: string): void {
    if (!this.open.delete(uri)) return;
    this.notify('textDocument/didClose', { textDocument: { uri } });
  }

  // ---- ending ------------------------------------------------------------------------------

  async stop(): Promise<void> {
    this.stopping = true;
    this.settleAll();
    if (this.key) {
      this.host.forgetKey(this.key);
      await LspStop(this.key).catch(() => undefined);
    }
    this.state = 'stopped';
  }

  onExit(text: string): void {
    if (this.ended) return;
    this.ended = true;
    this.settleAll();
    if (this.key) this.host.forgetKey(this.key);
    if (this.stopping) return;
    this.logLine(`el servidor terminó: ${text || '(sin detalle)'}`);
    this.state = 'error';
    this.open.clear();
    this.exitHandler?.(text);
  }
}

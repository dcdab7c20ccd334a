// The page's language clients: one per editor language for the active folder, started when a
// document of that language appears, restarted after a crash (up to three times in a row),
// restarted by the user or by changes of folder, environment and settings, and the prompt that
// offers to install a missing server.

import { LspInstall, LspInstallCommand, LspStopAll, onEvent } from '../../platform/bridge';
import { envLabel, errorText } from '../../base/paths';
import { monaco } from '../../editor/monaco';
import { askChoice } from '../../ui/modal';
import { notify } from '../../ui/notify';
import { emit, on } from '../../workbench/events';
import { showRunPane } from '../../workbench/panel';
import { workbench } from '../../workbench/workbench';
import { LanguageClient, type ClientHost } from './client';
import { clearDiagnostics, removeMarkers, setDiagnostics, showDiagnostics } from './diagnostics';
import { applyWorkspaceEdit } from './edits';
import { isMissingServer } from './protocol';

export const MAX_RESTARTS = 3;
const FAILURE_TEXT_LIMIT = 400;
const EARLY_EXITS_KEPT = 16;

export const languageClients = new Map<string, LanguageClient>();
const clientsByKey = new Map<string, LanguageClient>();
// Ends of servers whose start has not been answered yet: the exit can overtake the answer.
const earlyExits = new Map<string, string>();
const clientInstanceId = crypto.randomUUID();
let barrier: Promise<unknown> = Promise.resolve();
const promptsShown = new Set<string>();
let installing: string | null = null;

let statusChanged: () => void = () => undefined;
let registerFeatures: (language: string) => void = () => undefined;

/** The status item's redraw and the features' registration, given by the area's set-up. */
export function connectClients(redraw: () => void, features: (language: string) => void): void {
  statusChanged = redraw;
  registerFeatures = features;
}

/** The languages whose settings name a server command for some environment. */
export function lspConfiguredLanguages(): string[] {
  const languages = workbench.settings?.languages ?? {};
  return Object.entries(languages)
    .filter(([, l]) => Object.values(l?.lsp ?? {}).some((command) => !!command))
    .map(([id]) => id);
}

const fileModels = (language?: string) =>
  monaco.editor.getModels().filter((m) => m.uri.scheme === 'file' && (language === undefined || m.getLanguageId() === language));

const host: ClientHost = {
  folder: () => workbench.folder,
  env: () => workbench.env,
  clientInstanceId,
  barrier: () => barrier,
  registerKey(key, client) {
    clientsByKey.set(key, client);
    const text = earlyExits.get(key);
    earlyExits.delete(key);
    return text;
  },
  forgetKey(key) {
    clientsByKey.delete(key);
  },
  stateChanged(client) {
    statusChanged();
    if (client.state === 'ready') emit('lsp', client.lang);
  },
  setDiagnostics,
  applyWorkspaceEdit,
  notifyUser: (text, level) => void notify(text, level),
  modelsOf: (language) => fileModels(language),
};

export function clientOf(language: string): LanguageClient | undefined {
  return languageClients.get(language);
}

export function readyClient(language: string): LanguageClient | undefined {
  const client = languageClients.get(language);
  return client?.state === 'ready' ? client : undefined;
}

export function ensureClient(language: string, restarts = 0): LanguageClient | undefined {
  if (!workbench.folder || !workbench.settings?.lspEnabled || !lspConfiguredLanguages().includes(language)) return undefined;
  const existing = languageClients.get(language);
  if (existing && existing.state !== 'stopped') return existing;
  const client = new LanguageClient(language, restarts, host);
  client.onEnded((text) => clientEnded(client, text));
  languageClients.set(language, client);
  client.start().catch((err) => {
    if (client.ended || client.stopping) return;
    client.state = 'error';
    client.logLine(`inicio: ${errorText(err)}`);
    statusChanged();
    showServerFailure(client, errorText(err));
  });
  return client;
}

function clientEnded(client: LanguageClient, text: string): void {
  if (languageClients.get(client.lang) === client) languageClients.delete(client.lang);
  clearDiagnostics(client.lang);
  statusChanged();
  emit('lsp', client.lang);
  if (client.everReady && client.restarts < MAX_RESTARTS) {
    ensureClient(client.lang, client.restarts + 1);
    return;
  }
  if (!languageClients.has(client.lang)) languageClients.set(client.lang, client);
  statusChanged();
  showServerFailure(client, text);
}

export async function restartAllServers(): Promise<void> {
  const clients = [...languageClients.values()];
  languageClients.clear();
  clearDiagnostics();
  await Promise.all(clients.map((c) => c.stop()));
  statusChanged();
  if (!workbench.folder) return;
  for (const language of new Set(fileModels().map((m) => m.getLanguageId()))) ensureClient(language);
}

export async function restartServer(language: string): Promise<void> {
  const client = languageClients.get(language);
  languageClients.delete(language);
  clearDiagnostics(language);
  await client?.stop();
  promptsShown.clear();
  ensureClient(language);
  statusChanged();
}

export async function showServerFailure(client: LanguageClient, text: string): Promise<void> {
  const env = client.info?.env ?? workbench.env;
  const label = envLabel(env);
  const name = client.name;
  if (!isMissingServer(text)) {
    notify(`${name} se detuvo en ${label}:\n${text.slice(0, FAILURE_TEXT_LIMIT)}`, 'error');
    return;
  }
  const promptKey = `${client.lang}|${label}`;
  if (promptsShown.has(promptKey)) return;
  promptsShown.add(promptKey);
  const command = await LspInstallCommand(client.lang, workbench.folder, workbench.env).catch(() => '');
  const message = `No se encontró el servidor de lenguaje "${name}" en ${label}.`;
  const answer = command
    ? await askChoice(`${name} no está instalado`, `${message}\n\n¿Instalarlo ahora con:\n${command}`, [
      { id: 'install', label: 'Instalar', primary: true },
      { id: 'no', label: 'Ahora no' },
    ])
    : await askChoice(`${name} no está instalado`, `${message}\n\nConfigúralo en settings.json → languages.${client.lang}.lsp`, [
      { id: 'no', label: 'Aceptar', primary: true },
    ]);
  if (answer === 'install') await installServer(client.lang);
}

/** Runs the language's installation in the run panel; the server restarts when it ends. */
export async function installServer(language: string): Promise<void> {
  installing = language;
  showRunPane();
  try {
    await LspInstall(language, workbench.folder, workbench.env);
  } catch (err) {
    installing = null;
    notify(errorText(err), 'error');
  }
}

function onServerExit(key: string, text: string): void {
  const client = clientsByKey.get(key);
  if (client) {
    client.onExit(text);
    return;
  }
  if (!key.endsWith(`|${clientInstanceId}`)) return;
  earlyExits.set(key, text);
  while (earlyExits.size > EARLY_EXITS_KEPT) earlyExits.delete(earlyExits.keys().next().value!);
}

function onServerMessage(key: string, text: string): void {
  const client = clientsByKey.get(key);
  if (!client) return;
  let message;
  try {
    message = JSON.parse(text);
  } catch (err) {
    client.logLine(`bad message: ${errorText(err)}`);
    return;
  }
  client.handle(message);
}

function watchModel(model: monaco.editor.ITextModel): void {
  if (model.uri.scheme !== 'file') return;
  const uri = model.uri.toString();
  model.onDidChangeContent((e) => clientOf(model.getLanguageId())?.didChange(model, e));
  model.onWillDispose(() => clientOf(model.getLanguageId())?.didClose(uri));
  showDiagnostics(model);
  ensureClient(model.getLanguageId())?.didOpen(model);
}

function languageChanged(model: monaco.editor.ITextModel, oldLanguage: string): void {
  if (model.uri.scheme !== 'file') return;
  clientOf(oldLanguage)?.didClose(model.uri.toString());
  removeMarkers(model);
  registerFeatures(model.getLanguageId());
  ensureClient(model.getLanguageId())?.didOpen(model);
}

let settingsSignature: string | null = null;
let contextSignature: string | null = null;

/** A new active folder or environment restarts the servers; the same one announced again does not. */
function contextChanged(): void {
  const signature = JSON.stringify([workbench.folder, workbench.env]);
  const previous = contextSignature;
  contextSignature = signature;
  if (previous !== signature) void restartAllServers();
}

function settingsLoaded(): void {
  const s = workbench.settings;
  for (const language of lspConfiguredLanguages()) registerFeatures(language);
  const perLanguage = Object.entries(s?.languages ?? {}).map(([id, l]) => [id, l?.lsp ?? null, l?.lspSettings ?? null]);
  const signature = JSON.stringify([s?.lspEnabled ?? false, perLanguage]);
  const previous = settingsSignature;
  settingsSignature = signature;
  if (previous !== null && previous !== signature) void restartAllServers();
}

export function setupClients(): void {
  barrier = LspStopAll().catch(() => undefined);
  onEvent('lsp:msg', onServerMessage);
  onEvent('lsp:log', (key, text) => clientsByKey.get(key)?.logLine(text));
  onEvent('lsp:exit', onServerExit);
  for (const model of monaco.editor.getModels()) watchModel(model);
  monaco.editor.onDidCreateModel(watchModel);
  monaco.editor.onDidChangeModelLanguage(({ model, oldLanguage }) => languageChanged(model, oldLanguage));
  on('settings', settingsLoaded);
  on('folder', contextChanged);
  on('env', contextChanged);
  on('saved', (doc) => {
    const model = monaco.editor.getModel(monaco.Uri.file(doc.path));
    if (model) clientOf(model.getLanguageId())?.didSave(model);
  });
  on('running', (flag) => {
    if (flag || installing === null) return;
    const language = installing;
    installing = null;
    void restartServer(language);
  });
}

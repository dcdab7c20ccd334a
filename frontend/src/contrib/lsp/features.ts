// The editor's language features answered by a ready language client: completion with
// resolve, hover, signature help, definition, implementation, references, document symbols,
// formatting and code actions. A missing client, capability or answer means no result; the
// editor shows no error for it.

import { builtinFeaturesOn, registerOwn, setBuiltinFeatures } from '../../editor/builtinswitch';
import { monaco } from '../../editor/monaco';
import type { CancelToken, LanguageClient } from './client';
import { readyClient } from './clients';
import { diagnosticsOf, toMarker } from './diagnostics';
import { applyWorkspaceEdit, editsByDocument, ensureModels, toEditorEdits, toEditorRange, uriPath } from './edits';
import { rangesMeet, toMarkdown, type Diagnostic } from './protocol';

type Model = monaco.editor.ITextModel;
type Range = { start: { line: number; character: number }; end: { line: number; character: number } };

const COMPLETION_TRIGGERS = ['.', ':', '>', '$', '\\', '(', '"', "'", '/', '@', '<'];

/** The client serving a model: ready, and told about the model. */
export function clientForModel(model: Model): LanguageClient | undefined {
  const client = readyClient(model.getLanguageId());
  return client && client.open.has(model.uri.toString()) ? client : undefined;
}

const position = (p: monaco.IPosition) => ({ line: p.lineNumber - 1, character: p.column - 1 });
const documentOf = (model: Model) => ({ uri: model.uri.toString() });
const toRange = (r: monaco.IRange): Range => ({
  start: { line: r.startLineNumber - 1, character: r.startColumn - 1 },
  end: { line: r.endLineNumber - 1, character: r.endColumn - 1 },
});

/** A request that answers null instead of failing: features treat failures as no result. */
async function ask<T>(client: LanguageClient, method: string, params: unknown, timeoutMs: number, token?: CancelToken): Promise<T | null> {
  try {
    return await client.request<T>(method, params, timeoutMs, token);
  } catch {
    return null;
  }
}

// ---- completion ----------------------------------------------------------------------------

interface ServerItem {
  label: string;
  labelDetails?: { detail?: string; description?: string };
  kind?: number;
  detail?: string;
  documentation?: unknown;
  textEdit?: { newText: string; range?: Range; insert?: Range; replace?: Range };
  insertText?: string;
  insertTextFormat?: number;
  filterText?: string;
  sortText?: string;
  preselect?: boolean;
  commitCharacters?: string[];
  deprecated?: boolean;
  tags?: number[];
  additionalTextEdits?: { range: Range; newText: string }[];
}

type Suggestion = monaco.languages.CompletionItem & { serverItem?: ServerItem; client?: LanguageClient };

/** Completion kinds 1 to 25 have the same names in the editor; anything else is text. */
const KIND_NAMES = ['Text', 'Method', 'Function', 'Constructor', 'Field', 'Variable', 'Class', 'Interface', 'Module',
  'Property', 'Unit', 'Value', 'Enum', 'Keyword', 'Snippet', 'Color', 'File', 'Reference', 'Folder', 'EnumMember',
  'Constant', 'Struct', 'Event', 'Operator', 'TypeParameter'] as const;

function completionKind(kind: number | undefined): monaco.languages.CompletionItemKind {
  const name = kind !== undefined && kind >= 1 && kind <= 25 ? KIND_NAMES[kind - 1]! : 'Text';
  return monaco.languages.CompletionItemKind[name];
}

function suggestion(item: ServerItem, client: LanguageClient, defaults: { insert: monaco.IRange; replace: monaco.IRange }): Suggestion {
  const edit = item.textEdit;
  let range: Suggestion['range'] = defaults;
  if (edit?.range) range = toEditorRange(edit.range);
  else if (edit?.insert && edit.replace) range = { insert: toEditorRange(edit.insert), replace: toEditorRange(edit.replace) };
  const label = item.labelDetails ? { label: item.label, detail: item.labelDetails.detail, description: item.labelDetails.description } : item.label;
  return {
    label,
    kind: completionKind(item.kind),
    detail: item.detail,
    documentation: toMarkdown(item.documentation),
    insertText: edit?.newText ?? item.insertText ?? item.label,
    range,
    insertTextRules: item.insertTextFormat === 2 ? monaco.languages.CompletionItemInsertTextRule.InsertAsSnippet : undefined,
    filterText: item.filterText,
    sortText: item.sortText,
    preselect: item.preselect,
    commitCharacters: item.commitCharacters,
    tags: item.deprecated || item.tags?.includes(1) ? [monaco.languages.CompletionItemTag.Deprecated] : undefined,
    additionalTextEdits: item.additionalTextEdits ? toEditorEdits(item.additionalTextEdits) : undefined,
    serverItem: item,
    client,
  };
}

const completionProvider: monaco.languages.CompletionItemProvider = {
  triggerCharacters: COMPLETION_TRIGGERS,
  async provideCompletionItems(model, at, context, token) {
    const client = clientForModel(model);
    const provider = client?.caps.completionProvider;
    if (!client || !provider) return undefined;
    const trigger = context.triggerCharacter;
    if (trigger !== undefined && !(provider.triggerCharacters ?? []).includes(trigger)) return undefined;
    const result = await ask<ServerItem[] | { items: ServerItem[]; isIncomplete?: boolean }>(client, 'textDocument/completion', {
      textDocument: documentOf(model), position: position(at), context: { triggerKind: context.triggerKind + 1, triggerCharacter: trigger },
    }, 10_000, token);
    if (!result) return undefined;
    const items = Array.isArray(result) ? result : (result.items ?? []);
    const word = model.getWordUntilPosition(at);
    const whole = model.getWordAtPosition(at);
    const start = word.startColumn;
    const defaults = {
      insert: new monaco.Range(at.lineNumber, start, at.lineNumber, at.column),
      replace: new monaco.Range(at.lineNumber, start, at.lineNumber, whole ? whole.endColumn : at.column),
    };
    return {
      suggestions: items.map((item) => suggestion(item, client, defaults)),
      incomplete: !Array.isArray(result) && result.isIncomplete === true,
    };
  },
  async resolveCompletionItem(item: Suggestion) {
    const client = item.client;
    if (!client?.caps.completionProvider?.resolveProvider || !item.serverItem || client.state !== 'ready') return item;
    const resolved = await ask<ServerItem>(client, 'completionItem/resolve', item.serverItem, 5_000);
    if (!resolved) return item;
    if (resolved.documentation !== undefined) item.documentation = toMarkdown(resolved.documentation);
    if (resolved.detail !== undefined) item.detail = resolved.detail;
    if (resolved.additionalTextEdits) item.additionalTextEdits = toEditorEdits(resolved.additionalTextEdits);
    return item;
  },
};

// ---- hover and signature help --------------------------------------------------------------

const hoverProvider: monaco.languages.HoverProvider = {
  async provideHover(model, at, token) {
    const client = clientForModel(model);
    if (!client?.caps.hoverProvider) return undefined;
    const result = await ask<{ contents?: unknown; range?: Range }>(client, 'textDocument/hover',
      { textDocument: documentOf(model), position: position(at) }, 8_000, token);
    if (!result?.contents) return undefined;
    const content = toMarkdown(result.contents);
    if (!content?.value) return undefined;
    return { contents: [content], range: result.range ? toEditorRange(result.range) : undefined };
  },
};

interface ServerSignature {
  label: string;
  documentation?: unknown;
  parameters?: { label: string | [number, number]; documentation?: unknown }[];
  activeParameter?: number;
}

const signatureProvider: monaco.languages.SignatureHelpProvider = {
  signatureHelpTriggerCharacters: ['(', ','],
  signatureHelpRetriggerCharacters: [','],
  async provideSignatureHelp(model, at, token) {
    const client = clientForModel(model);
    if (!client?.caps.signatureHelpProvider) return undefined;
    const result = await ask<{ signatures?: ServerSignature[]; activeSignature?: number; activeParameter?: number }>(client,
      'textDocument/signatureHelp', { textDocument: documentOf(model), position: position(at) }, 8_000, token);
    if (!result?.signatures?.length) return undefined;
    const activeSignature = result.activeSignature ?? 0;
    const signatures = result.signatures.map((s) => ({
      label: s.label,
      documentation: toMarkdown(s.documentation),
      parameters: (s.parameters ?? []).map((p) => ({ label: p.label, documentation: toMarkdown(p.documentation) })),
      activeParameter: s.activeParameter,
    }));
    const activeParameter = result.activeParameter ?? result.signatures[activeSignature]?.activeParameter ?? 0;
    return { value: { signatures, activeSignature, activeParameter }, dispose: () => undefined };
  },
};

// ---- navigation ----------------------------------------------------------------------------

interface ServerLocation {
  uri?: string;
  range?: Range;
  targetUri?: string;
  targetSelectionRange?: Range;
}

async function locations(model: Model, at: monaco.Position, method: string, capability: string, token: CancelToken,
  extra: Record<string, unknown> = {}): Promise<monaco.languages.Location[] | undefined> {
  const client = clientForModel(model);
  if (!client?.caps[capability]) return undefined;
  const result = await ask<ServerLocation | ServerLocation[]>(client, method,
    { textDocument: documentOf(model), position: position(at), ...extra }, 15_000, token);
  if (!result) return undefined;
  const list = (Array.isArray(result) ? result : [result]).map((l) => ({
    uri: l.targetUri ?? l.uri ?? '',
    range: (l.targetSelectionRange ?? l.range)!,
  })).filter((l) => l.uri && l.range);
  await ensureModels(list.map((l) => l.uri));
  lastLocations = list.map((l) => ({ uri: monaco.Uri.parse(l.uri), range: toEditorRange(l.range) }));
  return lastLocations;
}

// The editor opens a location at its start only; the name it stands on is found again here.
let lastLocations: monaco.languages.Location[] = [];

function locationAt(resource: monaco.Uri, line: number, column: number): monaco.IRange | undefined {
  return lastLocations.find((l) => l.uri.toString() === resource.toString()
    && l.range.startLineNumber === line && l.range.startColumn === column)?.range;
}

// ---- document symbols ----------------------------------------------------------------------

interface ServerSymbol {
  name: string;
  detail?: string;
  containerName?: string;
  kind?: number;
  range?: Range;
  selectionRange?: Range;
  location?: { range: Range };
  children?: ServerSymbol[];
}

function toSymbol(s: ServerSymbol): monaco.languages.DocumentSymbol {
  const range = toEditorRange((s.range ?? s.location?.range)!);
  return {
    name: s.name,
    detail: s.detail ?? s.containerName ?? '',
    kind: Math.max(0, (s.kind ?? 1) - 1),
    tags: [],
    range,
    selectionRange: s.selectionRange ? toEditorRange(s.selectionRange) : range,
    children: s.children?.map(toSymbol),
  };
}

// ---- code actions --------------------------------------------------------------------------

interface ServerCommand {
  title?: string;
  command: string;
  arguments?: unknown[];
}

export interface ServerAction {
  title: string;
  kind?: string;
  isPreferred?: boolean;
  diagnostics?: Diagnostic[];
  edit?: unknown;
  command?: ServerCommand | string;
  arguments?: unknown[];
  disabled?: unknown;
  data?: unknown;
  client?: LanguageClient;
}

const CODE_ACTION_COMMAND = 'talvoro.lsp.codeAction';

function toEditorWorkspaceEdit(edit: unknown): monaco.languages.WorkspaceEdit {
  const edits: monaco.languages.IWorkspaceTextEdit[] = [];
  for (const [uri, list] of editsByDocument(edit)) {
    for (const e of list) {
      edits.push({ resource: monaco.Uri.parse(uri), textEdit: { range: toEditorRange(e.range), text: e.newText }, versionId: undefined });
    }
  }
  return { edits };
}

/** Runs a server command, or applies its workspace edit ourselves when the server does not list it. */
export async function executeServerCommand(client: LanguageClient, command: ServerCommand): Promise<void> {
  const listed: string[] = client.caps.executeCommandProvider?.commands ?? [];
  const first = command.arguments?.[0] as { changes?: unknown; documentChanges?: unknown } | undefined;
  if (!listed.includes(command.command) && first && (first.changes || first.documentChanges)) {
    await ensureModels([...editsByDocument(first).keys()]);
    applyWorkspaceEdit(first);
    return;
  }
  await ask(client, 'workspace/executeCommand', { command: command.command, arguments: command.arguments }, 30_000);
}

export async function runCodeAction(action: ServerAction): Promise<boolean> {
  const client = action.client;
  if (!client || client.state !== 'ready') return false;
  const { client: _, ...plain } = action;
  if (typeof plain.command === 'string') {
    await executeServerCommand(client, { command: plain.command, arguments: plain.arguments });
    return true;
  }
  let resolved: ServerAction = plain;
  if (!resolved.edit && !resolved.command && client.caps.codeActionProvider?.resolveProvider) {
    const answer = await ask<ServerAction>(client, 'codeAction/resolve', plain, 15_000);
    if (answer) resolved = { ...resolved, ...answer };
  }
  if (resolved.edit) {
    await ensureModels([...editsByDocument(resolved.edit).keys()]);
    applyWorkspaceEdit(resolved.edit);
  }
  if (resolved.command && typeof resolved.command !== 'string') await executeServerCommand(client, resolved.command);
  return !!(resolved.edit || resolved.command);
}

const codeActionProvider: monaco.languages.CodeActionProvider = {
  async provideCodeActions(model, range, context, token) {
    const client = clientForModel(model);
    if (!client?.caps.codeActionProvider) return undefined;
    const wanted = toRange(range);
    const diagnostics = diagnosticsOf(model.uri.toString()).filter((d) => rangesMeet(d.range, wanted));
    const result = await ask<ServerAction[]>(client, 'textDocument/codeAction', {
      textDocument: documentOf(model),
      range: wanted,
      context: { diagnostics, only: context.only ? [context.only] : undefined, triggerKind: context.trigger },
    }, 15_000, token);
    const actions = (result ?? []).filter((a) => !a.disabled).map((a): monaco.languages.CodeAction => {
      const bare = typeof a.command === 'string';
      const action: monaco.languages.CodeAction = {
        title: a.title,
        kind: bare ? 'quickfix' : a.kind,
        isPreferred: a.isPreferred,
        diagnostics: bare ? undefined : a.diagnostics?.map(toMarker),
      };
      if (!bare && a.edit && !a.command) action.edit = toEditorWorkspaceEdit(a.edit);
      else action.command = { id: CODE_ACTION_COMMAND, title: a.title, arguments: [{ ...a, client }] };
      return action;
    });
    return { actions, dispose: () => undefined };
  },
};

// ---- registration --------------------------------------------------------------------------

const registered = new Set<string>();
let commandRegistered = false;

export function registerLanguageProviders(language: string, onActionFailure: (err: unknown) => void): void {
  if (registered.has(language)) return;
  registered.add(language);
  registerOwn(() => registerProviders(language, onActionFailure));
}

function registerProviders(language: string, onActionFailure: (err: unknown) => void): void {
  const l = monaco.languages;
  if (!commandRegistered) {
    commandRegistered = true;
    monaco.editor.registerCommand(CODE_ACTION_COMMAND, (_accessor, action: ServerAction) =>
      runCodeAction(action).catch(onActionFailure));
  }
  l.registerCompletionItemProvider(language, completionProvider);
  l.registerHoverProvider(language, hoverProvider);
  l.registerSignatureHelpProvider(language, signatureProvider);
  l.registerDefinitionProvider(language, {
    provideDefinition: (model, at, token) => locations(model, at, 'textDocument/definition', 'definitionProvider', token),
  });
  l.registerImplementationProvider(language, {
    provideImplementation: (model, at, token) => locations(model, at, 'textDocument/implementation', 'implementationProvider', token),
  });
  l.registerReferenceProvider(language, {
    provideReferences: (model, at, _context, token) =>
      locations(model, at, 'textDocument/references', 'referencesProvider', token, { context: { includeDeclaration: true } }),
  });
  l.registerDocumentSymbolProvider(language, {
    async provideDocumentSymbols(model, token) {
      const client = clientForModel(model);
      if (!client?.caps.documentSymbolProvider) return undefined;
      const result = await ask<ServerSymbol[]>(client, 'textDocument/documentSymbol', { textDocument: documentOf(model) }, 10_000, token);
      return result?.filter((s) => s.range ?? s.location?.range).map(toSymbol);
    },
  });
  l.registerDocumentFormattingEditProvider(language, {
    async provideDocumentFormattingEdits(model, options, token) {
      const client = clientForModel(model);
      if (!client?.caps.documentFormattingProvider) return undefined;
      const edits = await ask<{ range: Range; newText: string }[]>(client, 'textDocument/formatting',
        { textDocument: documentOf(model), options: { tabSize: options.tabSize, insertSpaces: options.insertSpaces } }, 15_000, token);
      return toEditorEdits(edits);
    },
  });
  l.registerCodeActionProvider(language, codeActionProvider, {
    providedCodeActionKinds: ['quickfix', 'refactor', 'source', 'source.organizeImports'],
  });
}

// ---- the editor's own TypeScript and JavaScript features ------------------------------------

/** Turns the editor's own TypeScript or JavaScript features off while a server serves that language. */
export function updateBuiltinFeatures(): void {
  const defaults = { typescript: monaco.languages.typescript.typescriptDefaults, javascript: monaco.languages.typescript.javascriptDefaults };
  for (const language of ['typescript', 'javascript'] as const) {
    const flag = !readyClient(language);
    if (builtinFeaturesOn(language) === flag) continue;
    // The library's mode configuration is read once, when the language is first used, and is
    // not taken back later: its providers are switched instead. Its checking already running
    // follows the diagnostics options, and stops and returns with them.
    setBuiltinFeatures(language, flag);
    defaults[language].setDiagnosticsOptions({
      ...defaults[language].getDiagnosticsOptions(),
      noSyntaxValidation: !flag, noSemanticValidation: !flag, noSuggestionDiagnostics: !flag,
    });
  }
}

/** Locations in other files open in a tab, at the location's start, its name selected when on one line. */
export function registerFileOpener(open: (path: string, at: { line: number; col: number; len: number }) => Promise<unknown>): void {
  monaco.editor.registerEditorOpener({
    openCodeEditor(_source, resource, selectionOrPosition) {
      if (resource.scheme !== 'file') return false;
      const path = uriPath(resource);
      let range: monaco.IRange | undefined;
      if (selectionOrPosition && 'startLineNumber' in selectionOrPosition) range = selectionOrPosition;
      else if (selectionOrPosition) range = monaco.Range.fromPositions(selectionOrPosition);
      if (range && monaco.Range.isEmpty(range)) range = locationAt(resource, range.startLineNumber, range.startColumn) ?? range;
      const at = !range ? { line: 1, col: 0, len: 0 } : {
        line: range.startLineNumber,
        col: range.startColumn - 1,
        len: range.startLineNumber === range.endLineNumber ? range.endColumn - range.startColumn : 0,
      };
      void open(path, at);
      return true;
    },
  });
}

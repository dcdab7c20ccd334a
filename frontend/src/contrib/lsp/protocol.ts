// The language-server protocol as the client speaks it, without the editor: what we announce,
// how servers are named and configured, and how their markup and diagnostics read. Kept free of
// the editor library so it can be tested on its own.

/** Request-cancelled and content-modified: expected answers, not worth a log line. */
export const QUIET_ERROR_CODES = [-32800, -32801];

export const CLIENT_CAPABILITIES = {
  workspace: {
    configuration: true,
    workspaceFolders: true,
    applyEdit: true,
    didChangeConfiguration: { dynamicRegistration: false },
    workspaceEdit: { documentChanges: true },
    executeCommand: { dynamicRegistration: false },
  },
  window: { workDoneProgress: true, showMessage: {} },
  textDocument: {
    synchronization: { didSave: true, dynamicRegistration: false },
    completion: {
      contextSupport: true,
      completionItem: {
        snippetSupport: true,
        insertReplaceSupport: true,
        labelDetailsSupport: true,
        deprecatedSupport: true,
        commitCharactersSupport: true,
        preselectSupport: true,
        tagSupport: { valueSet: [1] },
        documentationFormat: ['markdown', 'plaintext'],
        resolveSupport: { properties: ['documentation', 'detail', 'additionalTextEdits'] },
      },
      completionItemKind: { valueSet: Array.from({ length: 25 }, (_, i) => i + 1) },
    },
    hover: { contentFormat: ['markdown', 'plaintext'] },
    signatureHelp: {
      signatureInformation: {
        documentationFormat: ['markdown', 'plaintext'],
        parameterInformation: { labelOffsetSupport: true },
        activeParameterSupport: true,
      },
      contextSupport: true,
    },
    definition: { linkSupport: true },
    implementation: { linkSupport: true },
    references: {},
    formatting: {},
    documentSymbol: { hierarchicalDocumentSymbolSupport: true },
    codeAction: {
      codeActionLiteralSupport: {
        codeActionKind: {
          valueSet: ['', 'quickfix', 'refactor', 'refactor.extract', 'refactor.inline', 'refactor.rewrite', 'source',
            'source.organizeImports', 'source.fixAll'],
        },
      },
      isPreferredSupport: true,
      disabledSupport: true,
      dataSupport: true,
      resolveSupport: { properties: ['edit'] },
    },
    publishDiagnostics: { relatedInformation: true, tagSupport: { valueSet: [1, 2] } },
  },
};

/** The name users know a server by, found in its command line. */
export function serverName(command: string, language: string): string {
  const text = command || language;
  const known = /(gopls|intelephense|jdtls|[\w-]+-language-server)/i.exec(text);
  if (known) return known[1]!;
  const first = text.trim().split(/\s+/, 1)[0] ?? '';
  return first.slice(Math.max(first.lastIndexOf('/'), first.lastIndexOf('\\')) + 1);
}

/** The language id a server expects in didOpen for an editor language and a document path. */
export function announcedLanguage(language: string, path: string): string {
  const lower = path.toLowerCase();
  if (lower.endsWith('.tsx')) return 'typescriptreact';
  if (lower.endsWith('.jsx')) return 'javascriptreact';
  if (language === 'shell') return 'shellscript';
  return language;
}

const SECTIONS: Record<string, string> = { go: 'gopls', php: 'intelephense' };

export function sectionName(language: string): string | undefined {
  return SECTIONS[language];
}

/** What "workspace/configuration" answers for one section of a language's settings. */
export function configurationFor(language: string, settings: Record<string, unknown> | null, section: string | undefined): unknown {
  const own = sectionName(language);
  if (!section || section === own) return settings ?? {};
  if (!own || !section.startsWith(`${own}.`)) return null;
  let value: unknown = settings ?? {};
  for (const part of section.slice(own.length + 1).split('.')) {
    if (value === null || typeof value !== 'object' || !(part in value)) return null;
    value = (value as Record<string, unknown>)[part];
  }
  return value ?? null;
}

/** The texts with which a system says a program is not there. */
export function isMissingServer(text: string): boolean {
  return /not recognized|no se reconoce|not found|no such file|cannot find/i.test(text);
}

// ---- markup --------------------------------------------------------------------------------

/**
 * Markdown from a server, always untrusted: no HTML, no command links. A server is a program the
 * user did not write, and its text ends up in the page.
 */
export interface UntrustedMarkdown {
  value: string;
  isTrusted: false;
  supportHtml: false;
}

const markdown = (value: string): UntrustedMarkdown => ({ value, isTrusted: false, supportHtml: false });
const fenced = (language: string, value: string) => `\`\`\`${language}\n${value}\n\`\`\``;

export function escapeMarkdown(text: string): string {
  return text.replace(/[\\`*_{}[\]()#+\-.!<>]/g, '\\$&');
}

type Markup = string | { language?: string; value?: string; kind?: string } | Markup[] | null | undefined;

export function toMarkdown(markup: unknown): UntrustedMarkdown | undefined {
  const m = markup as Markup;
  if (m === null || m === undefined) return undefined;
  if (typeof m === 'string') return markdown(m);
  if (Array.isArray(m)) {
    const parts = m.map((item) => {
      if (typeof item === 'string') return item;
      if (item && !Array.isArray(item) && item.language) return fenced(item.language, item.value ?? '');
      return (item && !Array.isArray(item) && item.value) || '';
    });
    return markdown(parts.join('\n\n'));
  }
  if (m.kind === 'plaintext') return markdown(escapeMarkdown(m.value ?? ''));
  if (m.language) return markdown(fenced(m.language, m.value ?? ''));
  return markdown(m.value ?? '');
}

// ---- document synchronisation --------------------------------------------------------------

export type Capabilities = Record<string, any>;

/** 2 when the server takes incremental changes; anything else means whole texts. */
export function syncKind(caps: Capabilities): number {
  const sync = caps.textDocumentSync;
  return typeof sync === 'number' ? sync : (sync?.change ?? 0);
}

export function saveIncludesText(caps: Capabilities): boolean {
  const save = caps.textDocumentSync?.save;
  return typeof save === 'object' && save?.includeText === true;
}

// ---- diagnostics ---------------------------------------------------------------------------

export interface Diagnostic {
  range: { start: { line: number; character: number }; end: { line: number; character: number } };
  severity?: number;
  code?: string | number | { value: string | number; target: string };
  source?: string;
  message: string;
  tags?: number[];
}

/** The editor's marker severities: hint 1, info 2, warning 4, error 8. */
const SEVERITY: Record<number, number> = { 1: 8, 2: 4, 3: 2, 4: 1 };

export function markerSeverity(severity: number | undefined): number {
  return SEVERITY[severity ?? 1] ?? 8;
}

/** Errors (severity 1 or none) and warnings among diagnostics. */
export function countProblems(list: readonly Diagnostic[]): { errors: number; warnings: number } {
  let errors = 0;
  let warnings = 0;
  for (const d of list) {
    if (d.severity === undefined || d.severity === null || d.severity === 1) errors++;
    else if (d.severity === 2) warnings++;
  }
  return { errors, warnings };
}

/** Whether two 0-based ranges overlap or touch. */
export function rangesMeet(a: Diagnostic['range'], b: Diagnostic['range']): boolean {
  const before = (p: { line: number; character: number }, q: { line: number; character: number }) =>
    p.line < q.line || (p.line === q.line && p.character < q.character);
  return !before(a.end, b.start) && !before(b.end, a.start);
}

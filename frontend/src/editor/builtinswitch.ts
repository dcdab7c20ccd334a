// A switch for the editor library's own TypeScript and JavaScript features. The library registers
// its providers once, when a document of the language first appears, and a later change of its
// mode configuration neither removes them nor brings them back. So the registrations it makes
// for these languages are wrapped here: while a language is switched off, those providers answer
// nothing at once, without asking the library's worker. A language server that is ready takes
// over that way, without its answers showing twice and without the worker competing with it for
// the processor. Highlights and rename stay the library's.

const SWITCHED_LANGUAGES = ['typescript', 'javascript'];
const SWITCHED_REGISTRATIONS = [
  'registerCompletionItemProvider', 'registerSignatureHelpProvider', 'registerHoverProvider', 'registerDefinitionProvider',
  'registerReferenceProvider', 'registerDocumentSymbolProvider', 'registerDocumentRangeFormattingEditProvider',
  'registerOnTypeFormattingEditProvider', 'registerCodeActionProvider', 'registerInlayHintsProvider',
];

const off = new Set<string>();
let registeringOwn = false;

export function builtinFeaturesOn(language: string): boolean {
  return !off.has(language);
}

export function setBuiltinFeatures(language: string, on: boolean): void {
  if (on) off.delete(language);
  else off.add(language);
}

/** Runs registrations of the page's own providers, which the switch leaves alone. */
export function registerOwn<T>(register: () => T): T {
  registeringOwn = true;
  try {
    return register();
  } finally {
    registeringOwn = false;
  }
}

function switched<P extends object>(language: string, provider: P): P {
  return new Proxy(provider, {
    get(target, key) {
      const value: unknown = Reflect.get(target, key);
      if (typeof key !== 'string' || !key.startsWith('provide') || typeof value !== 'function') return value;
      return (...args: unknown[]) => (off.has(language) ? undefined : value.apply(target, args));
    },
  });
}

type Register = (selector: unknown, provider: object, ...rest: unknown[]) => unknown;

/** Wraps the library's registration functions; called once, before any document exists. */
export function installBuiltinSwitch(languages: object): void {
  const table = languages as Record<string, Register>;
  for (const name of SWITCHED_REGISTRATIONS) {
    const register = table[name];
    if (typeof register !== 'function') continue;
    table[name] = (selector, provider, ...rest) => {
      const gated = !registeringOwn && typeof selector === 'string' && SWITCHED_LANGUAGES.includes(selector);
      return register(selector, gated ? switched(selector, provider) : provider, ...rest);
    };
  }
}

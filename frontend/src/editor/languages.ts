// Which editor language a file gets, and the names languages are shown with.

export interface LanguageInfo {
  id: string;
  extensions?: string[];
  aliases?: string[];
}

/** The languages with run, format and tool support. */
export const mainLanguages = ['go', 'java', 'php', 'javascript', 'shell'];

const LABELS: Record<string, string> = {
  go: 'Go',
  java: 'Java',
  php: 'PHP',
  javascript: 'JavaScript',
  shell: 'Bash',
  json: 'JSON',
  plaintext: 'Texto',
};

export function languageLabel(id: string, languages: readonly LanguageInfo[] = []): string {
  return LABELS[id] ?? languages.find((l) => l.id === id)?.aliases?.[0] ?? id;
}

const BY_NAME: Record<string, string> = {
  dockerfile: 'dockerfile',
  makefile: 'shell',
  '.bashrc': 'shell',
  '.profile': 'shell',
  '.zshrc': 'shell',
  '.env': 'shell',
  'go.mod': 'go',
  'go.work': 'go',
};

const BY_EXTENSION: Record<string, string> = {
  '.sh': 'shell',
  '.bash': 'shell',
  '.zsh': 'shell',
  '.ksh': 'shell',
  '.php': 'php',
  '.phtml': 'php',
  '.php8': 'php',
};

/** The editor language for a file, from its name, then its extension, then a "#!" first line. */
export function detectLanguage(path: string, content: string, languages: readonly LanguageInfo[]): string {
  const name = path.slice(Math.max(path.lastIndexOf('\\'), path.lastIndexOf('/')) + 1).toLowerCase();
  const byName = BY_NAME[name];
  if (byName) return byName;
  const dot = name.lastIndexOf('.');
  if (dot >= 0) {
    const ext = name.slice(dot);
    const known = BY_EXTENSION[ext];
    if (known) return known;
    const listed = languages.find((l) => l.extensions?.some((e) => e.toLowerCase() === ext));
    if (listed) return listed.id;
  }
  const head = content.slice(0, 120);
  const firstLine = head.split(/\r?\n|\r/, 1)[0] ?? '';
  if (firstLine.startsWith('#!')) {
    if (/\b(bash|sh|zsh|ksh)\b/.test(firstLine)) return 'shell';
    if (/\bphp\b/.test(firstLine)) return 'php';
    if (/\bnode\b/.test(firstLine)) return 'javascript';
  }
  return 'plaintext';
}

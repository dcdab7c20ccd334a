// Addresses in a Markdown file: which are absolute, and where a relative one points from the
// file's folder. Drive, share and POSIX folders each keep their own root: ".." never climbs
// above the drive, the share's server and name, or "/".

/** A scheme ("http:", "mailto:"), but not a drive letter followed by a separator. */
export function isAbsoluteAddress(ref: string): boolean {
  return /^[a-z][a-z0-9+.-]*:/i.test(ref) && !/^[a-z]:[\\/]/i.test(ref);
}

function decoded(ref: string): string {
  const bare = ref.replace(/[?#].*$/s, '');
  try {
    return decodeURIComponent(bare);
  } catch {
    return bare;
  }
}

interface Root {
  prefix: string;
  separator: string;
  /** Parts that ".." cannot remove. */
  fixed: number;
}

function rootOf(folder: string): Root {
  if (folder.startsWith('\\\\')) return { prefix: '\\\\', separator: '\\', fixed: 2 };
  if (folder.startsWith('/')) return { prefix: '/', separator: '/', fixed: 0 };
  return { prefix: '', separator: '\\', fixed: 1 };
}

/** The path `ref` names, read from `folder`; a reference starting with "/" starts at `project` when one is open. */
export function resolveReference(folder: string, ref: string, project = ''): string {
  const target = decoded(ref);
  if (/^[a-z]:[\\/]/i.test(target) || target.startsWith('\\\\')) return target.replace(/\//g, '\\');
  const base = target.startsWith('/') && project ? project : folder;
  const root = rootOf(base);
  const parts = base.split(/[\\/]/).filter(Boolean);
  for (const part of target.split(/[\\/]/)) {
    if (part === '..') {
      if (parts.length > root.fixed) parts.pop();
    } else if (part && part !== '.') {
      parts.push(part);
    }
  }
  return root.prefix + parts.join(root.separator);
}

/** The anchor of each heading text, in order: later repeats get "-1", "-2"… */
export function headingIds(texts: readonly string[]): string[] {
  const seen = new Map<string, number>();
  return texts.map((text) => {
    const id = text
      .trim()
      .toLowerCase()
      .replace(/[^\p{L}\p{N}\s_-]/gu, '')
      .replace(/\s/g, '-');
    const count = seen.get(id) ?? 0;
    seen.set(id, count + 1);
    return count ? `${id}-${count}` : id;
  });
}

const LANGUAGE_ALIASES: Record<string, string> = {
  sh: 'shell', bash: 'shell', zsh: 'shell', console: 'shell',
  js: 'javascript', ts: 'typescript', yml: 'yaml', golang: 'go', md: 'markdown',
};

/** The editor language of a fenced block's name, among the known languages; null when none fits. */
export function blockLanguage(name: string, languages: readonly { id: string; aliases?: string[] }[]): string | null {
  const wanted = LANGUAGE_ALIASES[name.toLowerCase()] ?? name.toLowerCase();
  const found = languages.find((l) => l.id.toLowerCase() === wanted || (l.aliases ?? []).some((a) => a.toLowerCase() === wanted));
  return found?.id ?? null;
}

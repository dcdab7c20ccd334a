// What a replacement will look like, shown beside each match, and the page's own check of a
// regular expression before it is sent. Only a display: the back end does the replacing, with
// its own engine, and may still refuse what this one accepts.

export interface SearchOptions {
  caseSensitive: boolean;
  wholeWord: boolean;
  regex: boolean;
}

/** The back end's named-group spelling in this engine's. */
const engineSyntax = (pattern: string) => pattern.replaceAll('(?P<', '(?<');

/** The engine's complaint about a pattern, or null when it takes it. */
export function regexError(pattern: string): string | null {
  try {
    new RegExp(engineSyntax(pattern));
    return null;
  } catch (err) {
    return err instanceof Error ? err.message : String(err);
  }
}

/**
 * The back end's replacement template applied to one match: "$$" is a dollar sign, "$name" (the
 * longest run of word characters) and "${name}" a numbered or named group, an unknown group
 * nothing, and a "$" that starts none of these itself.
 */
function expand(template: string, found: RegExpExecArray): string {
  return template.replace(/\$(?:\$|\{(\w+)\}|(\w+))/g, (whole, braced?: string, bare?: string) => {
    const name = braced ?? bare;
    if (name === undefined) return '$';
    if (/^\d+$/.test(name)) return found[Number(name)] ?? '';
    return found.groups?.[name] ?? '';
  });
}

/** The text that replaces `matched`; the replacement as typed when it cannot be worked out. */
export function previewReplacement(matched: string, pattern: string, options: SearchOptions, replacement: string): string {
  if (!options.regex) return replacement;
  try {
    const source = options.wholeWord ? `\\b(?:${engineSyntax(pattern)})\\b` : engineSyntax(pattern);
    const found = new RegExp(source, options.caseSensitive ? '' : 'i').exec(matched);
    if (!found) return matched;
    return matched.slice(0, found.index) + expand(replacement, found) + matched.slice(found.index + found[0].length);
  } catch {
    return replacement;
  }
}

// Reading the user's snippets.json: JSON as people write it, with comments and trailing commas.

import type { Snippet } from './templates';

/** The text without line and block comments outside strings; the line break after a line comment stays. */
export function stripComments(text: string): string {
  let out = '';
  let i = 0;
  let inString = false;
  while (i < text.length) {
    const c = text[i]!;
    if (inString) {
      out += c;
      if (c === '\\' && i + 1 < text.length) {
        out += text[i + 1];
        i += 2;
        continue;
      }
      if (c === '"') inString = false;
      i++;
      continue;
    }
    if (c === '"') {
      inString = true;
      out += c;
      i++;
    } else if (c === '/' && text[i + 1] === '/') {
      const end = text.indexOf('\n', i);
      i = end < 0 ? text.length : end;
    } else if (c === '/' && text[i + 1] === '*') {
      const end = text.indexOf('*/', i + 2);
      i = end < 0 ? text.length : end + 2;
    } else {
      out += c;
      i++;
    }
  }
  return out;
}

/** The text without commas that only whitespace separates from a closing bracket, outside strings. */
export function stripTrailingCommas(text: string): string {
  let out = '';
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i]!;
    if (inString) {
      out += c;
      if (c === '\\') out += text[++i] ?? '';
      else if (c === '"') inString = false;
      continue;
    }
    if (c === '"') inString = true;
    if (c === ',') {
      let j = i + 1;
      while (j < text.length && /\s/.test(text[j]!)) j++;
      if (text[j] === '}' || text[j] === ']') continue;
    }
    out += c;
  }
  return out;
}

/** JSON with comments and trailing commas read into a plain value; throws on anything else. */
export function parseLenientJson(text: string): unknown {
  return JSON.parse(stripTrailingCommas(stripComments(text)));
}

const LANGUAGE_ALIASES: Record<string, string> = { bash: 'shell', sh: 'shell', zsh: 'shell' };

function bodyText(body: unknown): string {
  if (body === undefined || body === null) return '';
  if (Array.isArray(body)) return body.map(String).join('\n');
  return typeof body === 'string' ? body : String(body);
}

/** The user's snippets by editor language, in file order. */
export function parseSnippets(text: string): Map<string, Snippet[]> {
  const top = parseLenientJson(text);
  const out = new Map<string, Snippet[]>();
  if (!top || typeof top !== 'object' || Array.isArray(top)) throw new Error('se esperaba un objeto por lenguaje');
  for (const [key, group] of Object.entries(top as Record<string, unknown>)) {
    const language = LANGUAGE_ALIASES[key] ?? key;
    const list = out.get(language) ?? [];
    if (group && typeof group === 'object') {
      for (const [name, raw] of Object.entries(group as Record<string, unknown>)) {
        const s = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
        const prefixes = Array.isArray(s.prefix) ? s.prefix.map(String) : typeof s.prefix === 'string' ? [s.prefix] : [name];
        const description = typeof s.description === 'string' ? s.description : name;
        const body = bodyText(s.body);
        for (const prefix of prefixes) list.push({ prefix, description, body, user: true });
      }
    }
    out.set(language, list);
  }
  return out;
}

/** A snippet body as readable text: placeholders show their default, bare tab stops vanish. */
export function snippetPreview(body: string): string {
  return body.replace(/\$\{\d+:([^}]*)\}/g, '$1').replace(/\$\d/g, '');
}

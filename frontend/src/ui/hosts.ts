// The shell's fixed elements, looked up once: ids that appear inside rendered content (a
// Markdown preview, a file's HTML) can then never stand in for them.

const cache = new Map<string, HTMLElement>();

export function host(id: string): HTMLElement {
  let found = cache.get(id);
  if (!found) {
    found = document.getElementById(id) ?? undefined;
    if (!found) throw new Error(`missing page element #${id}`);
    cache.set(id, found);
  }
  return found;
}

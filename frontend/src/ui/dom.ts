// Small element helpers shared by every view. Text from outside always goes in as text nodes,
// never as markup.

export type Attrs = Record<string, unknown>;
export type Child = Node | string | number | null | undefined | false;

/**
 * Creates an element. `class` sets the class name, `dataset` an object of data attributes,
 * "onX" attaches a listener for the event X, `true` gives an empty attribute, null, undefined
 * and `false` skip it; anything else is set as the attribute's text. Children are flattened one
 * level; null and `false` are skipped; nodes are appended as they are, anything else as text.
 */
export function el<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  attrs?: Attrs | null,
  ...children: (Child | Child[])[]
): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attrs ?? {})) {
    if (value === null || value === undefined || value === false) continue;
    if (name === 'class') {
      node.className = String(value);
    } else if (name === 'dataset') {
      Object.assign(node.dataset, value);
    } else if (name.startsWith('on') && typeof value === 'function') {
      node.addEventListener(name.slice(2), value as EventListener);
    } else {
      node.setAttribute(name, value === true ? '' : String(value));
    }
  }
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    node.append(child instanceof Node ? child : String(child));
  }
  return node;
}

/** The first element matching the selector, in the whole page or under `root`. */
export function query<E extends Element = HTMLElement>(
  selector: string,
  root: ParentNode = document,
): E | null {
  return root.querySelector<E>(selector);
}

/**
 * Sets an element's text only when it differs: rewriting the same text still replaces its node
 * and makes the browser lay the page out again, which the views that follow the cursor would
 * otherwise pay on every key.
 */
export function setText(node: HTMLElement, text: string): void {
  if (node.textContent !== text) node.textContent = text;
}

/** An icon of the editor's icon font. */
export function codicon(name: string): HTMLElement {
  return el('i', { class: `codicon codicon-${name}` });
}

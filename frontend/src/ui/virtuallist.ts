// A scrolling list of rows of one height that builds only the rows in sight (and a few beyond):
// thousands of results cost the page what fifty do, both to draw and to keep.

import { el } from './dom';

const OVERSCAN = 10;

export interface VirtualList<T> {
  /** Shows `items`; `keepScroll` stays where the user was, else the list starts at the top. */
  setItems(items: readonly T[], keepScroll: boolean): void;
  readonly items: readonly T[];
}

export function virtualList<T>(
  host: HTMLElement,
  rowHeight: number,
  render: (item: T, index: number) => HTMLElement,
): VirtualList<T> {
  let items: readonly T[] = [];
  let first = -1;
  let last = -1;
  // Kept from scroll and resize events: reading them from the page before a redraw would make it
  // lay out the old rows first.
  let scrolled = 0;
  let height = host.clientHeight;
  let frame = 0;
  const space = el('div', { class: 'vlist-space' });
  space.style.position = 'relative';

  const draw = (force: boolean): void => {
    const shown = Math.ceil((height || window.innerHeight) / rowHeight);
    const from = Math.max(0, Math.floor(scrolled / rowHeight) - OVERSCAN);
    const to = Math.min(items.length, from + shown + 2 * OVERSCAN);
    if (!force && from === first && to === last) return;
    first = from;
    last = to;
    const rows: HTMLElement[] = [];
    for (let i = from; i < to; i++) {
      const row = render(items[i]!, i);
      row.style.position = 'absolute';
      row.style.top = `${i * rowHeight}px`;
      row.style.left = '0';
      row.style.right = '0';
      rows.push(row);
    }
    space.replaceChildren(...rows);
  };
  const later = (): void => {
    if (frame) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      draw(false);
    });
  };
  host.addEventListener(
    'scroll',
    () => {
      scrolled = host.scrollTop;
      later();
    },
    { passive: true },
  );
  new ResizeObserver(() => {
    height = host.clientHeight;
    later();
  }).observe(host);

  return {
    get items() {
      return items;
    },
    setItems(next, keepScroll) {
      items = next;
      space.style.height = `${items.length * rowHeight}px`;
      if (!keepScroll) scrolled = 0;
      draw(true);
      host.replaceChildren(space);
      // The browser clamps a position past a shorter list, and its scroll event corrects ours.
      host.scrollTop = scrolled;
    },
  };
}

// The status bar's items: each area registers its own, and the frame builds the bar from them,
// left ones before the message slot, right ones after it, each side in order. The area then
// writes into its item by id.

import { codicon, el } from '../ui/dom';
import { host } from '../ui/hosts';

export interface StatusItem {
  id: string;
  align: 'left' | 'right';
  order: number;
  /** A click runs it; an item without one is plain text. */
  command?: string;
  icon?: string;
  text?: string;
  title?: string;
}

const items: StatusItem[] = [];

export function registerStatusItem(item: StatusItem): void {
  items.push(item);
}

function element(item: StatusItem): HTMLElement {
  const attrs = { id: item.id, class: 'sb-item', title: item.title, dataset: item.command ? { cmd: item.command } : undefined };
  const content = item.icon ? [codicon(item.icon), el('span', null, item.text ?? '')] : [item.text ?? ''];
  return item.command ? el('button', attrs, ...content) : el('span', attrs, ...content);
}

export function buildStatusBar(): void {
  const side = (align: StatusItem['align']) => items.filter((i) => i.align === align).sort((a, b) => a.order - b.order).map(element);
  host('statusbar').querySelector('.sb-spacer')!.before(...side('left'));
  host('sb-msg').after(...side('right'));
}

// The single pick list: an input over a list whose items come from a source asked again on
// every change of the text. Answers to older texts never replace the list of a newer one.

import { codicon, el } from './dom';
import { highlightRuns } from '../base/fuzzy';
import { host } from './hosts';

export interface PickItem {
  label: string;
  idx?: number[];
  detail?: string;
  key?: string;
  icon?: string;
  iconEl?: HTMLElement;
  section?: string;
  [extra: string]: unknown;
}

export interface PickOptions<T extends PickItem> {
  placeholder?: string;
  value?: string;
  source: (text: string) => T[] | Promise<T[]>;
}

function row<T extends PickItem>(item: T): HTMLElement {
  const label = el(
    'span',
    { class: 'qp-label' },
    highlightRuns(item.label, item.idx ?? []).map((r) => (r.hit ? el('b', null, r.text) : r.text)),
  );
  return el(
    'div',
    { class: 'qp-item' },
    item.iconEl ?? (item.icon ? codicon(item.icon) : null),
    label,
    item.detail ? el('span', { class: 'qp-detail' }, item.detail) : null,
    item.key ? el('span', { class: 'qp-key' }, item.key) : null,
  );
}

/** Shows the pick list; resolves with the chosen item, or undefined when dismissed. */
export function quickPick<T extends PickItem>(options: PickOptions<T>): Promise<T | undefined> {
  const overlay = host('overlay');
  const input = host('qp-input') as HTMLInputElement;
  const list = host('qp-list');
  const previousFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;

  return new Promise((resolve) => {
    let items: T[] = [];
    let rows: HTMLElement[] = [];
    let selected = 0;
    let sequence = 0;
    let done = false;

    const select = (i: number) => {
      if (!rows.length) return;
      rows[selected]?.classList.remove('selected');
      selected = Math.max(0, Math.min(i, rows.length - 1));
      rows[selected]!.classList.add('selected');
      rows[selected]!.scrollIntoView({ block: 'nearest' });
    };

    const show = (result: T[]) => {
      items = result;
      rows = [];
      const children: HTMLElement[] = [];
      let section: string | undefined;
      items.forEach((item, i) => {
        if (item.section !== undefined && item.section !== section) {
          children.push(el('div', { class: 'qp-section' }, item.section));
        }
        section = item.section;
        const r = row(item);
        r.addEventListener('mousedown', (e) => {
          e.preventDefault();
          e.stopPropagation();
          finish(items[i]);
        });
        rows.push(r);
        children.push(r);
      });
      list.replaceChildren(...children);
      selected = 0;
      select(0);
    };

    const ask = async () => {
      const mine = ++sequence;
      let result: T[];
      try {
        result = await options.source(input.value);
      } catch (err) {
        console.warn('quick pick source failed:', err);
        result = [];
      }
      if (mine === sequence && !done) show(result);
    };

    const onKey = (e: KeyboardEvent) => {
      const moves: Record<string, number> = { ArrowDown: 1, ArrowUp: -1, PageDown: 10, PageUp: -10 };
      if (e.key in moves) {
        e.preventDefault();
        select(selected + moves[e.key]!);
      } else if (e.key === 'Enter') {
        e.preventDefault();
        if (items.length) finish(items[selected]);
      } else if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        finish(undefined);
      }
    };
    const onInput = () => void ask();
    const onBackdrop = (e: MouseEvent) => {
      if (e.target === overlay) {
        e.preventDefault();
        finish(undefined);
      }
    };

    function finish(choice: T | undefined): void {
      if (done) return;
      done = true;
      input.removeEventListener('keydown', onKey);
      input.removeEventListener('input', onInput);
      overlay.removeEventListener('mousedown', onBackdrop);
      overlay.hidden = true;
      list.replaceChildren();
      if (choice === undefined) previousFocus?.focus();
      resolve(choice);
    }

    input.placeholder = options.placeholder ?? '';
    input.value = options.value ?? '';
    input.addEventListener('keydown', onKey);
    input.addEventListener('input', onInput);
    overlay.addEventListener('mousedown', onBackdrop);
    overlay.hidden = false;
    input.focus();
    // A prefix such as ">" is a mode, not text to replace: typing goes on after it.
    const end = input.value.length;
    input.setSelectionRange(end, end);
    void ask();
  });
}

// The single context menu.

import { codicon, el } from './dom';
import { host } from './hosts';

export interface MenuItem {
  label: string;
  icon?: string;
  key?: string;
  run: () => void;
}

let dismiss: (() => void) | null = null;

export function hideContextMenu(): void {
  dismiss?.();
}

/** Shows the items at (x, y), kept inside the window; '-' draws a rule. */
export function contextMenu(x: number, y: number, items: (MenuItem | '-')[]): void {
  hideContextMenu();
  const menu = host('ctxmenu');
  menu.replaceChildren(
    ...items.map((item) =>
      item === '-'
        ? el('hr')
        : el(
            'button',
            {
              class: 'tv-menu-item',
              onclick: () => {
                hideContextMenu();
                item.run();
              },
            },
            item.icon ? codicon(item.icon) : el('span', { class: 'tv-menu-noicon' }),
            el('span', { class: 'tv-menu-label' }, item.label),
            item.key ? el('span', { class: 'tv-menu-key' }, item.key) : null,
          ),
    ),
  );
  menu.hidden = false;
  menu.style.left = '0px';
  menu.style.top = '0px';
  const { width, height } = menu.getBoundingClientRect();
  menu.style.left = `${Math.max(0, Math.min(x, window.innerWidth - width - 4))}px`;
  menu.style.top = `${Math.max(0, Math.min(y, window.innerHeight - height - 4))}px`;

  const onPress = (e: MouseEvent) => {
    if (!menu.contains(e.target as Node)) hideContextMenu();
  };
  const onBlur = () => hideContextMenu();
  // From the next turn, so the press that opened the menu does not close it.
  const timer = setTimeout(() => {
    document.addEventListener('mousedown', onPress, true);
    window.addEventListener('blur', onBlur);
  });
  dismiss = () => {
    clearTimeout(timer);
    document.removeEventListener('mousedown', onPress, true);
    window.removeEventListener('blur', onBlur);
    menu.hidden = true;
    menu.replaceChildren();
    dismiss = null;
  };
}

// Menus as registries: each area adds its entries, and a menu is put together when it opens, so
// an entry shows once its command exists, whenever that was registered. Entries sort by group,
// then by order; a rule separates the groups.

import { getCommand, runCommand } from './commands';
import { contextMenu } from '../ui/contextmenu';
import type { MenuItem } from '../ui/contextmenu';
import { host } from '../ui/hosts';

export interface MenuEntry {
  group: string;
  order: number;
  /** Runs this command; the entry shows only while it is registered. */
  command?: string;
  /** Or runs this, for an entry that is no command. */
  run?: () => void;
  /** Without one, the command's title, which names the host. */
  label?: string;
  icon?: string;
  key?: string;
}

const menus = new Map<string, MenuEntry[]>();

export function registerMenuEntry(menu: string, entry: MenuEntry): void {
  menus.set(menu, [...(menus.get(menu) ?? []), entry]);
}

/** A menu's entries in their order, registered commands or not. */
export function menuEntries(menu: string): MenuEntry[] {
  return [...(menus.get(menu) ?? [])].sort((a, b) => a.group.localeCompare(b.group) || a.order - b.order);
}

/** The menu's items as of now: entries of unregistered commands left out. */
export function menuItems(menu: string): (MenuItem | '-')[] {
  const entries = menuEntries(menu).filter((e) => !e.command || getCommand(e.command));
  const items: (MenuItem | '-')[] = [];
  entries.forEach((e, i) => {
    if (i > 0 && entries[i - 1]!.group !== e.group) items.push('-');
    const command = e.command ? getCommand(e.command) : undefined;
    const run = e.run ?? (() => void runCommand(e.command!));
    items.push({ label: e.label ?? command?.title ?? '', icon: e.icon, key: e.key, run });
  });
  return items;
}

export function showMainMenu(): void {
  const button = host('tb-menu').getBoundingClientRect();
  contextMenu(button.left, button.bottom + 2, menuItems('main'));
}

export function setupMenu(): void {
  host('tb-menu').addEventListener('click', showMainMenu);
}

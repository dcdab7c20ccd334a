// The main menu behind the title bar's menu button, and the activity bar's fixed buttons.

import { getCommand, runCommand } from './commands';
import { contextMenu } from '../ui/contextmenu';
import type { MenuItem } from '../ui/contextmenu';
import { host } from '../ui/hosts';
import { requestQuit } from './shell';

// An entry without a label shows its command's title, which names the host.
type Entry = (Omit<MenuItem, 'run' | 'label'> & { label?: string; cmd?: string }) | '-';

const ENTRIES: Entry[] = [
  { icon: 'folder-opened', cmd: 'folder.open' },
  { label: 'Abrir carpeta de WSL…', icon: 'terminal-linux', cmd: 'folder.openWSL' },
  { label: 'Abrir archivo…', icon: 'go-to-file', cmd: 'file.open' },
  { label: 'Guardar todo', icon: 'save-all', key: 'Ctrl+Shift+S', cmd: 'file.saveAll' },
  '-',
  { label: 'Buscar acción…', icon: 'search', key: 'Ctrl+Shift+A', cmd: 'goto.action' },
  { label: 'Cambiar tema…', icon: 'color-mode', cmd: 'settings.theme' },
  { label: 'Configuración', icon: 'settings-gear', key: 'Ctrl+Alt+S', cmd: 'settings.open' },
  '-',
  { label: 'Atajos de teclado', icon: 'keyboard', cmd: 'help.keys' },
  { label: 'Acerca de talvoro', icon: 'info', cmd: 'help.about' },
  '-',
  { label: 'Salir', icon: 'close' },
];

export function showMainMenu(): void {
  const button = host('tb-menu').getBoundingClientRect();
  contextMenu(
    button.left,
    button.bottom + 2,
    ENTRIES.flatMap((e): (MenuItem | '-')[] => {
      if (e === '-') return [e];
      // Entries of commands this machine cannot carry out (WSL without wsl.exe) are left out.
      const command = e.cmd ? getCommand(e.cmd) : undefined;
      if (e.cmd && !command) return [];
      const label = e.label ?? command?.title ?? '';
      return [{ ...e, label, run: () => void (e.cmd ? runCommand(e.cmd) : requestQuit()) }];
    }),
  );
}

export function setupMenu(): void {
  host('tb-menu').addEventListener('click', showMainMenu);
  host('btn-about').addEventListener('click', () => void runCommand('help.about'));
  host('btn-settings').addEventListener('click', () => void runCommand('settings.open'));
}

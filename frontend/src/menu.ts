// The main menu behind the title bar's menu button, and the activity bar's fixed buttons.

import { showAbout } from './about';
import { registerCommand, runCommand } from './commands';
import { contextMenu } from './contextmenu';
import type { MenuItem } from './contextmenu';
import { host } from './hosts';
import { requestQuit } from './shell';

const ENTRIES: (Omit<MenuItem, 'run'> & { cmd?: string } | '-')[] = [
  { label: 'Abrir carpeta de Windows…', icon: 'folder-opened', cmd: 'folder.open' },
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
    ENTRIES.map((e) => (e === '-' ? e : { ...e, run: () => void (e.cmd ? runCommand(e.cmd) : requestQuit()) })),
  );
}

export function setupMenu(): void {
  registerCommand('help.about', 'Acerca de talvoro', () => showAbout());
  host('tb-menu').addEventListener('click', showMainMenu);
  host('btn-about').addEventListener('click', () => void runCommand('help.about'));
  host('btn-settings').addEventListener('click', () => void runCommand('settings.open'));
}

// The terminal area: integrated terminals as tabs of the bottom panel.

import './terminal.css';
import { registerCommand } from '../../workbench/commands';
import { registerSetup } from '../../workbench/contributions';
import { registerMenuEntry } from '../../workbench/menu';
import { newTerminal, setupTerminalPanel, toggleTerminal } from './terminalpanel';

registerMenuEntry('activitybar', { group: '0', order: 1, command: 'terminal.toggle', label: 'Terminal', icon: 'terminal', key: 'Alt+F12' });
registerSetup(() => {
  setupTerminalPanel();
  registerCommand('terminal.toggle', 'Terminal integrada', toggleTerminal, ['Alt+F12']);
  registerCommand('terminal.new', 'Nueva terminal integrada', (folder?: string) => newTerminal(folder ?? undefined));
});

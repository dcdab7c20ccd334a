// The quick-open area: one pick list for files, actions, lines and symbols.

import { registerSetup } from '../../workbench/contributions';
import { registerMenuEntry } from '../../workbench/menu';
import { setupQuickOpen } from './quickopen';

registerMenuEntry('main', { group: '2_prefs', order: 0, command: 'goto.action', label: 'Buscar acción…', icon: 'search', key: 'Ctrl+Shift+A' });
registerMenuEntry('main', { group: '3_help', order: 0, command: 'help.keys', label: 'Atajos de teclado', icon: 'keyboard' });
registerSetup(setupQuickOpen);

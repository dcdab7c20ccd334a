// The settings area: settings.json in the running workbench, its commands and entries.

import { registerSetup } from '../../workbench/contributions';
import { registerMenuEntry } from '../../workbench/menu';
import { setupSettings } from './settingsview';

registerMenuEntry('main', { group: '2_prefs', order: 1, command: 'settings.theme', label: 'Cambiar tema…', icon: 'color-mode' });
registerMenuEntry('main', { group: '2_prefs', order: 2, command: 'settings.open', label: 'Configuración', icon: 'settings-gear', key: 'Ctrl+Alt+S' });
registerMenuEntry('activitybar', { group: '1', order: 1, command: 'settings.open', label: 'Configuración', icon: 'settings-gear', key: 'Ctrl+Alt+S' });
registerSetup(setupSettings);

export { reloadSettings } from './settingsview';

// The projects area: the folder commands and their menu entries, the environment's status item.

import { registerSetup } from '../../workbench/contributions';
import { registerMenuEntry } from '../../workbench/menu';
import { registerStatusItem } from '../../workbench/statusitems';
import { setupProjects } from './projects';

registerMenuEntry('main', { group: '1_open', order: 0, command: 'folder.open', icon: 'folder-opened' });
registerMenuEntry('main', { group: '1_open', order: 1, command: 'folder.openWSL', label: 'Abrir carpeta de WSL…', icon: 'terminal-linux' });
registerStatusItem({ id: 'sb-env', align: 'left', order: 0, command: 'env.select', icon: 'remote', text: 'Windows' });
registerSetup(setupProjects);

export { renderRecent, updateEnvironment, updateTitle } from './projects';

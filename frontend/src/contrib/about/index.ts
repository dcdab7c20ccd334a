// The about area: the about box, from the main menu and the activity bar.

import { registerSetup } from '../../workbench/contributions';
import { registerMenuEntry } from '../../workbench/menu';
import { setupAbout } from './about';

registerMenuEntry('main', { group: '3_help', order: 1, command: 'help.about', label: 'Acerca de talvoro', icon: 'info' });
registerMenuEntry('activitybar', { group: '1', order: 0, command: 'help.about', label: 'Acerca de talvoro', icon: 'info' });
registerSetup(setupAbout);

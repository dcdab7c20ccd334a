// The explorer area: the project tree, the side bar's first view.

import { el } from '../../ui/dom';
import { registerSetup } from '../../workbench/contributions';
import { registerView } from '../../workbench/views';
import { setupExplorer } from './explorer';

registerView({
  id: 'explorer',
  location: 'sidebar',
  title: 'Proyecto',
  icon: 'files',
  order: 0,
  command: 'view.explorer',
  actions: [
    { command: 'file.new', icon: 'new-file', title: 'Nuevo archivo' },
    { command: 'file.newFolder', icon: 'new-folder', title: 'Nueva carpeta' },
    { command: 'explorer.refresh', icon: 'refresh', title: 'Refrescar' },
    { command: 'explorer.collapse', icon: 'collapse-all', title: 'Contraer todo' },
  ],
  create: (section) => section.append(el('div', { id: 'tree', class: 'view-body tree', tabindex: '0' })),
});
registerSetup(setupExplorer);

export { explorerLoad } from './explorer';

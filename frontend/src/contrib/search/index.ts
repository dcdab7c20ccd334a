// The search area: the side-bar view that searches and replaces across the project folders.

import { registerSetup } from '../../workbench/contributions';
import { registerView } from '../../workbench/views';
import { createSearchView, setupSearch } from './searchview';

registerView({
  id: 'search',
  location: 'sidebar',
  title: 'Buscar en archivos',
  heading: 'Buscar',
  icon: 'search',
  order: 1,
  command: 'search.files',
  create: createSearchView,
});
registerSetup(setupSearch);

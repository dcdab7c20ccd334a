// The snippets area: completion items, the snippet pick lists and the snippets view.

import { el } from '../../ui/dom';
import { registerSetup } from '../../workbench/contributions';
import { registerView } from '../../workbench/views';
import { setupSnippets } from './snippets';

registerView({
  id: 'snippets',
  location: 'sidebar',
  title: 'Snippets',
  icon: 'symbol-snippet',
  order: 40,
  command: 'view.snippets',
  actions: [{ command: 'snippets.edit', icon: 'edit', title: 'Editar snippets de usuario' }],
  create: (section) =>
    section.append(
      el('div', { class: 'view-filter' },
        el('input', { id: 'snippet-filter', type: 'text', placeholder: 'Filtrar snippets…', spellcheck: 'false', autocomplete: 'off' }),
      ),
      el('div', { id: 'snippet-list', class: 'view-body' }),
    ),
});
registerSetup(setupSnippets);

export { reloadSnippets } from './snippets';

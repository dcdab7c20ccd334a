// Markdown to safe markup. A previewed file is outside input: it may hold any HTML, and none
// of it may run a script, run a page command (no data-* attribute reaches the page), restyle
// the page, submit anything or stand in for one of the page's own elements by its id.

import DOMPurify from 'dompurify';
import { marked } from 'marked';

const FORM_TAGS = ['form', 'button', 'select', 'option', 'optgroup', 'textarea', 'fieldset', 'legend', 'datalist', 'output', 'label', 'meter', 'progress'];

/** The rendered and sanitised Markdown; task-list boxes are the only inputs left, all disabled. */
export function renderMarkdown(text: string): DocumentFragment {
  const html = marked.parse(text, { gfm: true, async: false });
  const fragment: DocumentFragment = DOMPurify.sanitize(html, {
    FORBID_TAGS: ['style', ...FORM_TAGS],
    FORBID_ATTR: ['style'],
    ALLOW_DATA_ATTR: false,
    // Raw ids and names become user-content-…, as on the big code hosts.
    SANITIZE_NAMED_PROPS: true,
    RETURN_DOM_FRAGMENT: true,
  }) ?? document.createDocumentFragment();
  for (const input of fragment.querySelectorAll('input')) {
    if (input.type !== 'checkbox') {
      input.remove();
      continue;
    }
    // A fresh box keeps nothing of the original but its state.
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = input.checked || input.hasAttribute('checked');
    box.disabled = true;
    input.replaceWith(box);
  }
  return fragment;
}

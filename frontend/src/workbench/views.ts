// The side-bar views: each area registers its own, and the frame builds the activity bar's
// buttons and the side bar's sections from what is registered, in order. A view that is not
// registered has neither.

import { codicon, el } from '../ui/dom';
import { host } from '../ui/hosts';
import { getCommand } from './commands';
import { editorArea } from './editorarea';
import { emit } from './events';

export interface ViewAction {
  command: string;
  icon: string;
  title: string;
}

export interface View {
  id: string;
  location: 'sidebar';
  /** The activity button's tooltip; upper-cased, the section's heading unless it has its own. */
  title: string;
  heading?: string;
  icon: string;
  order: number;
  /** The command that brings the view up: its first chord joins the tooltip. */
  command?: string;
  /** The id of a count shown on the activity button, hidden until the view sets it. */
  badge?: string;
  /** Buttons in the section's heading. */
  actions?: ViewAction[];
  /** Fills the section below its heading. */
  create(section: HTMLElement): void;
}

const views: View[] = [];

export function registerView(view: View): void {
  views.push(view);
  views.sort((a, b) => a.order - b.order);
}

function section(view: View): HTMLElement {
  const actions = (view.actions ?? []).map((a) =>
    el('button', { title: a.title, dataset: { cmd: a.command } }, codicon(a.icon)),
  );
  const element = el(
    'section',
    { id: `view-${view.id}`, class: 'view' },
    el('div', { class: 'view-header' },
      el('span', { id: `${view.id}-title`, class: 'view-title' }, (view.heading ?? view.title).toUpperCase()),
      el('div', { class: 'view-actions' }, actions),
    ),
  );
  view.create(element);
  return element;
}

/** The activity bar's view buttons and the side bar's sections; the first view starts in front. */
export function buildViews(): void {
  const bar = host('activitybar');
  const buttons = views.map((view) => {
    const badge = view.badge ? el('span', { id: view.badge, class: 'badge', hidden: true }) : null;
    const button = el('button', { class: 'act', dataset: { view: view.id } }, codicon(view.icon), badge);
    button.addEventListener('click', () => toggleView(view.id));
    return button;
  });
  bar.prepend(...buttons);
  host('sidebar').replaceChildren(...views.map(section));
  const first = views[0];
  if (first) markShown(first.id);
  updateViewTooltips();
}

/** Tooltips name the chord of each view's command, which may be registered after the views. */
export function updateViewTooltips(): void {
  for (const view of views) {
    const button = host('activitybar').querySelector<HTMLElement>(`[data-view="${view.id}"]`);
    const key = view.command ? getCommand(view.command)?.keys[0] : undefined;
    if (button) button.title = key ? `${view.title} (${key})` : view.title;
  }
}

function markShown(id: string): void {
  for (const b of host('activitybar').querySelectorAll<HTMLElement>('[data-view]')) b.classList.toggle('active', b.dataset.view === id);
  for (const v of host('sidebar').querySelectorAll<HTMLElement>(':scope > .view')) v.classList.toggle('active', v.id === `view-${id}`);
}

export function showView(id: string): void {
  host('sidebar').classList.remove('collapsed');
  markShown(id);
  emit('view-shown', id);
}

export function toggleView(id: string): void {
  const current = host('activitybar').querySelector<HTMLElement>('[data-view].active')?.dataset.view;
  if (current === id && !host('sidebar').classList.contains('collapsed')) {
    host('sidebar').classList.add('collapsed');
    editorArea.focus();
    return;
  }
  showView(id);
}

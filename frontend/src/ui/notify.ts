// Notifications (toasts at the lower right) and the status bar's message slot.

import { el } from './dom';
import { host } from './hosts';

export type Level = 'info' | 'ok' | 'error';

/** Shows a toast; errors stay twice as long. A click removes it at once. */
export function notify(message: string, level: Level = 'info', duration = 4000): HTMLElement {
  const toast = el('div', { class: `toast ${level}` }, message);
  const remove = () => toast.remove();
  toast.addEventListener('click', remove);
  host('toasts').append(toast);
  setTimeout(remove, level === 'error' ? duration * 2 : duration);
  return toast;
}

let messageTimer: ReturnType<typeof setTimeout> | undefined;

/** Shows `text` in the status bar for `duration` ms; 0 keeps it until the next message. */
export function statusMessage(text: string, duration = 3000): void {
  if (messageTimer !== undefined) clearTimeout(messageTimer);
  messageTimer = undefined;
  const slot = host('sb-msg');
  slot.textContent = text;
  if (duration > 0) {
    messageTimer = setTimeout(() => {
      slot.textContent = '';
      messageTimer = undefined;
    }, duration);
  }
}

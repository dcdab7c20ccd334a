// The drag handles between the frame's parts: a press starts a drag that follows the mouse
// until it is released, marked "dragging" while it lasts.

import { host } from './hosts';

export function setupSash(id: string, follow: (e: MouseEvent) => void): void {
  const sash = host(id);
  sash.addEventListener('mousedown', (start) => {
    start.preventDefault();
    sash.classList.add('dragging');
    const move = (e: MouseEvent) => follow(e);
    const up = () => {
      sash.classList.remove('dragging');
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
  });
}

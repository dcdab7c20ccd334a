// Page-wide keyboard dispatch. It listens in the capture phase so that registered chords win
// over the editor and the views; dialogs and the pick list keep their own keys.

import { chordOf, inputKeeps, suppressedDefault, TERMINAL_PASS_THROUGH } from '../base/chords';
import { commandForChord, runCommand } from './commands';
import { host } from '../ui/hosts';

const DOUBLE_SHIFT_MS = 350;

let prefix = '';
let loneShift = false;
let lastShiftUp = 0;

function overlayOpen(): boolean {
  return !host('modal').hidden || !host('overlay').hidden;
}

function onKeyDown(e: KeyboardEvent): void {
  if (e.key === 'Shift') {
    if (!e.repeat) loneShift = true;
    return;
  }
  // Two taps means nothing else pressed in between.
  loneShift = false;
  lastShiftUp = 0;
  if (overlayOpen()) return;
  const chord = chordOf({ key: e.key, code: e.code, ctrlKey: e.ctrlKey, altKey: e.altKey, shiftKey: e.shiftKey, altGraph: e.getModifierState('AltGraph') });
  if (!chord) return;
  const target = e.target instanceof Element ? e.target : null;
  if (target?.closest('.xterm') && !TERMINAL_PASS_THROUGH.has(chord)) {
    prefix = '';
    return;
  }
  // A focused element can keep chords for itself (data-keys, chords separated by spaces).
  if (target?.closest<HTMLElement>('[data-keys]')?.dataset.keys?.split(' ').includes(chord)) {
    prefix = '';
    return;
  }
  const pending = prefix !== '';
  const lookup = pending ? `${prefix} ${chord}` : chord;
  prefix = '';
  // Both halves of a two-step chord belong to the page: the editor must not start a chord of
  // its own on the first half and then take the next key as its second.
  if (chord === 'Ctrl+K') {
    prefix = chord;
    e.preventDefault();
    e.stopPropagation();
    return;
  }
  const id = commandForChord(lookup);
  if (pending && !id) {
    e.preventDefault();
    e.stopPropagation();
    return;
  }
  if (id) {
    if (target instanceof HTMLInputElement && inputKeeps(chord)) return;
    e.preventDefault();
    e.stopPropagation();
    void runCommand(id);
    return;
  }
  if (suppressedDefault(chord, target?.closest('.monaco-editor') != null)) e.preventDefault();
}

function onKeyUp(e: KeyboardEvent): void {
  if (e.key !== 'Shift' || !loneShift) return;
  loneShift = false;
  if (overlayOpen()) return;
  const now = e.timeStamp || performance.now();
  if (lastShiftUp && now - lastShiftUp < DOUBLE_SHIFT_MS) {
    lastShiftUp = 0;
    void runCommand('goto.everything');
  } else {
    lastShiftUp = now;
  }
}

export function setupKeys(): void {
  window.addEventListener('keydown', onKeyDown, true);
  window.addEventListener('keyup', onKeyUp, true);
}

// Key chords as text ("Ctrl+Shift+S"), read from the physical key so that shortcuts stay put on
// every keyboard layout.

export interface KeyLike {
  key: string;
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  /** AltGr held: on Windows it also reports Ctrl and Alt. */
  altGraph?: boolean;
}

const MODIFIER_KEYS = new Set(['Control', 'Shift', 'Alt', 'Meta', 'AltGraph', 'OS']);

const BY_CODE: Record<string, string> = {
  Equal: '=',
  NumpadAdd: '=',
  Minus: '-',
  NumpadSubtract: '-',
  Space: 'Space',
  Backquote: '`',
  Slash: '/',
};

function keyName(e: KeyLike): string {
  const letter = /^Key([A-Z])$/.exec(e.code);
  if (letter) return letter[1]!;
  const digit = /^(?:Digit|Numpad)([0-9])$/.exec(e.code);
  if (digit) return digit[1]!;
  const fixed = BY_CODE[e.code];
  if (fixed) return fixed;
  if (e.key === ' ') return 'Space';
  return e.key.length === 1 ? e.key.toUpperCase() : e.key;
}

/** The chord of a key press; "" for a modifier pressed alone and for a character typed with AltGr. */
export function chordOf(e: KeyLike): string {
  if (MODIFIER_KEYS.has(e.key)) return '';
  // AltGr+E is "€" on a Spanish keyboard, not Ctrl+Alt+E.
  if (e.altGraph && e.key.length === 1) return '';
  return `${e.ctrlKey ? 'Ctrl+' : ''}${e.altKey ? 'Alt+' : ''}${e.shiftKey ? 'Shift+' : ''}${keyName(e)}`;
}

/** Chords that still reach the commands while a terminal has the keyboard. */
export const TERMINAL_PASS_THROUGH = new Set([
  'Alt+F12', 'Alt+4', 'Alt+1', 'Alt+0', 'Alt+9', 'Alt+8', 'Ctrl+Shift+A', 'Ctrl+Shift+F12', 'Ctrl+Tab', 'Ctrl+Shift+Tab',
]);

/** Chords a text input keeps for itself even when a command owns them. */
export function inputKeeps(chord: string): boolean {
  return chord.startsWith('Alt+Arrow') || chord === 'Ctrl+Z' || chord === 'Ctrl+Y' || chord === 'Ctrl+A';
}

/** Browser behaviours (reload, find bar) that must not act on the workbench. */
export function suppressedDefault(chord: string, inEditor: boolean): boolean {
  if (chord === 'F5' || chord === 'Ctrl+F5' || chord === 'Ctrl+Shift+R') return true;
  return !inEditor && (chord === 'Ctrl+R' || chord === 'Ctrl+F' || chord === 'Ctrl+G');
}

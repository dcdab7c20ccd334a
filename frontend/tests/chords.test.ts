import assert from 'node:assert/strict';
import { test } from 'node:test';

import { chordOf, inputKeeps, suppressedDefault } from '../src/base/chords';
import type { KeyLike } from '../src/base/chords';

const key = (key: string, code: string, mods = ''): KeyLike => ({
  key, code, ctrlKey: mods.includes('c'), altKey: mods.includes('a'), shiftKey: mods.includes('s'),
});

test('chords come from the physical key, modifiers in fixed order', () => {
  const cases: [KeyLike, string][] = [
    [key('s', 'KeyS', 'c'), 'Ctrl+S'],
    [key('S', 'KeyS', 'cs'), 'Ctrl+Shift+S'],
    // A French layout puts "a" where US has Q: the position counts.
    [key('a', 'KeyQ', 'c'), 'Ctrl+Q'],
    [key('&', 'Digit1', 'a'), 'Alt+1'],
    [key('+', 'NumpadAdd', 'c'), 'Ctrl+='],
    [key('_', 'Minus', 'cs'), 'Ctrl+Shift+-'],
    [key('º', 'Backquote', 'a'), 'Alt+`'],
    [key(' ', 'Space', 'c'), 'Ctrl+Space'],
    [key('F4', 'F4', 'cs'), 'Ctrl+Shift+F4'],
    [key('ArrowLeft', 'ArrowLeft', 'a'), 'Alt+ArrowLeft'],
    [key('Insert', 'Insert', 'a'), 'Alt+Insert'],
    [key('Tab', 'Tab', 'cs'), 'Ctrl+Shift+Tab'],
    [key('F10', 'F10', 'ca s'), 'Ctrl+Alt+Shift+F10'],
    [key('Control', 'ControlLeft', 'c'), ''],
    [key('Shift', 'ShiftLeft', 's'), ''],
    [{ ...key('€', 'KeyE', 'ca'), altGraph: true }, ''],
    [{ ...key('F4', 'F4', 'ca'), altGraph: true }, 'Ctrl+Alt+F4'],
  ];
  for (const [event, chord] of cases) assert.equal(chordOf(event), chord, JSON.stringify(event));
});

test('inputs keep their editing chords; reload and find never reach the browser', () => {
  assert.deepEqual(['Alt+ArrowLeft', 'Ctrl+Z', 'Ctrl+Y', 'Ctrl+A', 'Ctrl+S', 'Alt+1'].map(inputKeeps), [true, true, true, true, false, false]);
  assert.equal(suppressedDefault('F5', true), true);
  assert.equal(suppressedDefault('Ctrl+Shift+R', true), true);
  assert.equal(suppressedDefault('Ctrl+F', false), true);
  assert.equal(suppressedDefault('Ctrl+F', true), false);
  assert.equal(suppressedDefault('Ctrl+S', false), false);
});

// Seeded random inputs for the page modules that take outside text: names and patterns typed or
// listed, file content, key events, and frames from the back end. A failure prints the seed;
// TALVORO_FUZZ_SEED and TALVORO_FUZZ_RUNS replay it or run longer than the test command does.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { chordOf } from '../src/base/chords';
import { nameTier, rankFiles } from '../src/base/filerank';
import { fuzzyMatch, highlightRuns } from '../src/base/fuzzy';
import { detectIndentation } from '../src/base/indent';
import { createBridge } from '../src/platform/transport';
import { FakeSocket } from './fake-socket';

const SEED = Number(process.env.TALVORO_FUZZ_SEED ?? 20261216);
const RUNS = Number(process.env.TALVORO_FUZZ_RUNS ?? 3000);

/** mulberry32: small, fast and the same on every machine. */
function generator(seed: number) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n: number) => Math.floor(next() * n);
  const pick = <T>(items: readonly T[]): T => items[int(items.length)]!;
  return { next, int, pick };
}

// Characters that change length or meaning when folded, split or parsed, among plain ones.
const PIECES = [
  'a', 'b', 'L', 'o', 'g', '.', '/', '\\', '_', '-', ' ', '\t', '\n', '\r\n', '\0', '*', 'İ', 'ß',
  'ẞ', 'Σ', 'ς', 'ŉ', 'ﬁ', 'Å', '😀', '\ud800', '\udc00', 'é', 'e\u0301', '{', '"', '0', '9',
];

function text(rng: ReturnType<typeof generator>, most: number): string {
  let s = '';
  for (let n = rng.int(most + 1); n > 0; n--) s += rng.pick(PIECES);
  return s;
}

/** Runs `body` RUNS times, each with its own generator, naming the seed that failed. */
function fuzz(name: string, body: (rng: ReturnType<typeof generator>) => void | Promise<void>): void {
  test(name, async () => {
    for (let i = 0; i < RUNS; i++) {
      const seed = SEED + i;
      try {
        await body(generator(seed));
      } catch (err) {
        assert.fail(`TALVORO_FUZZ_SEED=${seed} TALVORO_FUZZ_RUNS=1: ${(err as Error).stack ?? err}`);
      }
    }
  });
}

/** Whether the unit at `i` of `text` is what `unit` of the pattern asks for, ignoring case. */
function sameUnit(textUnit: string, patternUnit: string): boolean {
  return textUnit === patternUnit || textUnit.toLowerCase() === patternUnit.toLowerCase()
    || textUnit.toUpperCase() === patternUnit.toUpperCase();
}

fuzz('a fuzzy match marks, in order, the units of the text that spell the pattern', (rng) => {
  const label = text(rng, 12);
  const pattern = rng.next() < 0.5 ? text(rng, 4) : label.slice(rng.int(label.length + 1)).slice(0, 3);
  const m = fuzzyMatch(pattern, label);
  if (!m) return;
  assert.equal(m.positions.length, pattern.length);
  m.positions.forEach((at, i) => {
    assert.ok(at >= 0 && at < label.length, `position ${at} lies in ${JSON.stringify(label)}`);
    if (i > 0) assert.ok(at > m.positions[i - 1]!);
    assert.ok(sameUnit(label[at]!, pattern[i]!), `${JSON.stringify(label[at])} spells ${JSON.stringify(pattern[i])}`);
  });
  assert.equal(highlightRuns(label, m.positions).map((r) => r.text).join(''), label);
});

fuzz('ranked files are the files given, highlighted where the pattern is', (rng) => {
  const root = rng.pick(['/p', 'C:\\p', '', '/İ']);
  const sep = root.startsWith('C:') ? '\\' : '/';
  const files = Array.from({ length: rng.int(6) }, () => `${root}${sep}${text(rng, 10)}`);
  const pattern = rng.next() < 0.5 ? text(rng, 3) : (files[0] ?? '').slice(-3);
  assert.ok(nameTier(pattern, text(rng, 8)) >= 0);
  for (const hit of rankFiles(pattern, root, files)) {
    assert.ok(files.includes(hit.path));
    assert.equal(hit.positions.length, pattern.length);
    hit.positions.forEach((at, i) => {
      assert.ok(sameUnit(hit.rel[at] ?? '', pattern[i]!),
        `${JSON.stringify(hit.rel)} at ${at} spells ${JSON.stringify(pattern[i])}`);
    });
  }
});

fuzz('indentation is read from any content without failing', (rng) => {
  const lines = Array.from({ length: rng.int(30) }, () => ' '.repeat(rng.int(10)) + rng.pick(['\t', '', '* ']) + text(rng, 5));
  const found = detectIndentation(lines.join(rng.pick(['\n', '\r\n'])));
  if (found?.tabSize !== undefined) assert.ok([2, 3, 4, 5, 6, 7, 8].includes(found.tabSize));
});

fuzz('every key event has a chord, and a lone modifier has none', (rng) => {
  const key = rng.pick(['Control', 'Shift', 'a', 'A', ' ', '€', 'F5', 'ArrowLeft', 'Dead', '', '😀', text(rng, 2)]);
  const code = rng.pick(['KeyA', 'Digit1', 'Numpad5', 'Equal', 'Space', 'Unidentified', '', text(rng, 2)]);
  const chord = chordOf({ key, code, ctrlKey: rng.next() < 0.5, altKey: rng.next() < 0.5,
    shiftKey: rng.next() < 0.5, altGraph: rng.next() < 0.2 });
  assert.equal(typeof chord, 'string');
  if (key === 'Control' || key === 'Shift') assert.equal(chord, '');
});

fuzz('no frame from the back end breaks the connection for the calls after it', async (rng) => {
  const socket = new FakeSocket();
  const bridge = createBridge(() => socket);
  bridge.onEvent('Changed', () => {});
  socket.open();
  const first = bridge.call('Version', []);
  first.catch(() => {});
  const values = [null, 1, -1, 1e308, 'x', [], {}, true, { id: 1 }, [1, 2]];
  const frames = Array.from({ length: 1 + rng.int(4) }, () => {
    if (rng.next() < 0.3) return text(rng, 12);
    const frame: Record<string, unknown> = {};
    for (const key of ['id', 'result', 'error', 'event', 'args']) {
      if (rng.next() < 0.5) frame[key] = key === 'event' && rng.next() < 0.5 ? 'Changed' : rng.pick(values);
    }
    return JSON.stringify(frame);
  });
  const warn = console.warn;
  console.warn = () => {};
  try {
    for (const f of frames) socket.deliver(f);
  } finally {
    console.warn = warn;
  }
  const later = bridge.call('Version', []);
  socket.deliver({ id: socket.sent[socket.sent.length - 1].id, result: 'ok' });
  assert.equal(await later, 'ok');
});

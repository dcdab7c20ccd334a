import assert from 'node:assert/strict';
import { test } from 'node:test';

import { OutputQueue } from '../src/base/outputqueue';

const bytes = (...values: number[]) => Uint8Array.from(values);
const text = (out: { data: string | Uint8Array } | undefined) => (out === undefined ? undefined : typeof out.data === 'string' ? out.data : `[${[...out.data].join(',')}]`);

test('writes join what waits, in order, up to the size, never across kinds', () => {
  const q = new OutputQueue({ min: 4, max: 64, targetMs: 20 });
  q.push(bytes(1, 2), true);
  q.push(bytes(3), true);
  q.push(bytes(4, 5, 6), true); // only its first byte fits the first write of four
  q.push('ab', true);
  q.push('c', false); // our own line (an exit) is not acknowledged, so it goes on its own
  q.push('', true); // nothing to show is not a write
  q.push(bytes(7), true);
  const writes = [];
  for (let w = q.take(); w; w = q.take()) writes.push(`${text(w)}${w.counted ? '' : ' (ours)'}`);
  assert.deepEqual(writes, ['[1,2,3,4]', '[5,6]', 'ab', 'c (ours)', '[7]']);
  assert.ok(q.empty);
});

test('a joined write is whole until the next take, which reuses its buffer', () => {
  const q = new OutputQueue({ min: 4, max: 64, targetMs: 20 });
  q.push(bytes(1, 2), true);
  q.push(bytes(3, 4), true);
  const first = q.take()!;
  assert.equal(text(first), '[1,2,3,4]');
  q.push(bytes(9), true);
  q.push(bytes(8), true);
  assert.equal(text(q.take()), '[9,8]');
});

test('the write size follows the parse time: grows while quick, shrinks at once when slow', () => {
  const q = new OutputQueue({ min: 1000, max: 16000, targetMs: 20 });
  const sizes: number[] = [];
  const step = (units: number, ms: number) => {
    q.parsed(units, ms);
    sizes.push(q.writeSize);
  };
  step(1000, 2); // ten times quicker than the target: at most twice as large
  step(2000, 4);
  step(4000, 8);
  step(8000, 16); // 10,000 would fit the target, but no more than twice
  step(16000, 20);
  step(16000, 1); // never past the largest
  step(10, 0.01); // a key's echo says nothing of the rate
  step(16000, 80); // a cold or loaded emulator: a quarter of the size
  step(50, 500); // never under the smallest
  assert.deepEqual(sizes, [2000, 4000, 8000, 10000, 16000, 16000, 16000, 4000, 1000]);
});

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { oneInFlight } from '../src/base/oneflight';

test('calls during a run share it and bring exactly one more run, never an overlap', async () => {
  let active = 0;
  let runs = 0;
  let release: (() => void) | undefined;
  const run = oneInFlight(async () => {
    active++;
    assert.equal(active, 1, 'runs never overlap');
    runs++;
    await new Promise<void>((resolve) => (release = resolve));
    active--;
  });
  const first = run();
  const second = run();
  const third = run();
  assert.equal(second, first);
  assert.equal(third, first);
  release!();
  await new Promise((resolve) => setTimeout(resolve, 0));
  assert.equal(runs, 2, 'the calls made meanwhile are answered by one more run');
  release!();
  await first;
  assert.equal(runs, 2);
  // Once idle, a call starts a run of its own.
  const later = run();
  assert.notEqual(later, first);
  release!();
  await later;
  assert.equal(runs, 3);
});

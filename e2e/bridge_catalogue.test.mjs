// Every wrapper of the page's bridge names an operation the back end's catalogue binds, with
// the number of arguments the catalogue expects: each is called with one argument too many,
// which the catalogue refuses by its count before anything runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { bareBridge, startServe } from './harness.mjs';

// The elements of an array literal at the top level: "[a, [b, c], { d: e }]" has three.
function countElements(list) {
  let depth = 0;
  let count = list.trim() === '' ? 0 : 1;
  for (const c of list) {
    if ('([{'.includes(c)) depth++;
    else if (')]}'.includes(c)) depth--;
    else if (c === ',' && depth === 0) count++;
  }
  return count;
}

// Operation name -> argument count, from each `call('Name', [...])` of bridge.ts. The window.*
// operations are the window's own, answered by the shell rather than the catalogue.
function wrappers() {
  const source = readFileSync(new URL('../frontend/src/platform/bridge.ts', import.meta.url), 'utf8');
  const out = new Map();
  for (const [, op, args] of source.matchAll(/\bcall\('([A-Za-z]\w*)', \[([^\]]*(?:\[[^\]]*\][^\]]*)*)\]\)/g))
    out.set(op, countElements(args));
  return out;
}

test('every bridge wrapper names a bound operation with its argument count', { timeout: 60000 }, async () => {
  const ops = wrappers();
  assert.ok(ops.size > 50, `wrappers found: ${[...ops.keys()]}`);
  const app = await startServe();
  const b = await bareBridge(app.port, app.token);
  try {
    const wrong = [];
    for (const [op, count] of ops) {
      const answer = await b.call(op, Array(count + 1).fill(null));
      const want = `${op}: expected ${count} argument(s), got ${count + 1}`;
      if (answer.error !== want) wrong.push(`${op}: ${answer.error ?? 'answered ' + JSON.stringify(answer.result)}`);
    }
    assert.deepEqual(wrong, []);
    // And the check itself tells a wrong count and an unknown name.
    assert.equal((await b.call('Version', [null])).error, 'Version: expected 0 argument(s), got 1');
    assert.equal((await b.call('NoSuchOp', [])).error, 'unknown operation "NoSuchOp"');
  } finally {
    b.close();
    await app.stop();
  }
});

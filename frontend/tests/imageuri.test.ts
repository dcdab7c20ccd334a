import assert from 'node:assert/strict';
import { test } from 'node:test';

import { URI } from 'monaco-editor/esm/vs/base/common/uri.js';

import { imageModelUri } from '../src/base/imageuri';

test('an image of any host path gets an address of its own that reads back the same', () => {
  const paths = ['/tmp/logo.png', '/tmp/a b/%41.png', 'C:\\img\\Logo.PNG', '\\\\wsl.localhost\\Ubuntu\\home\\a.png', '/tmp/logo.png/x.png'];
  const seen = new Set<string>();
  for (const path of paths) {
    const uri = imageModelUri(path);
    assert.equal(uri.scheme, 'talvoro-image');
    assert.equal(URI.parse(uri.toString()).toString(), uri.toString(), path);
    assert.equal(decodeURIComponent(uri.path.slice(1)), path);
    seen.add(uri.toString());
  }
  assert.equal(seen.size, paths.length);
});

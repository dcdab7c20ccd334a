import assert from 'node:assert/strict';
import { test } from 'node:test';

import { installBuiltinSwitch, registerOwn, setBuiltinFeatures } from '../src/editor/builtinswitch';

test('the library\'s TypeScript providers answer nothing while switched off; the page\'s own and other languages\' are untouched', async () => {
  const registered: { selector: unknown; provider: any }[] = [];
  const languages = {
    registerHoverProvider: (selector: unknown, provider: object) => registered.push({ selector, provider }),
    registerDocumentHighlightProvider: (selector: unknown, provider: object) => registered.push({ selector, provider }),
  };
  installBuiltinSwitch(languages);
  let asked = 0;
  const library = { provideHover: () => ++asked, resolveSomething: () => 'kept' };
  languages.registerHoverProvider('typescript', library);
  languages.registerHoverProvider('go', { provideHover: () => 'go' });
  languages.registerDocumentHighlightProvider('typescript', { provideDocumentHighlights: () => 'highlights' });
  registerOwn(() => languages.registerHoverProvider('typescript', { provideHover: () => 'server' }));
  const [ts, go, highlights, own] = registered.map((r) => r.provider);

  setBuiltinFeatures('typescript', false);
  assert.equal(ts.provideHover(), undefined);
  assert.equal(asked, 0, 'the library is not asked at all');
  assert.equal(ts.resolveSomething(), 'kept');
  assert.equal(go.provideHover(), 'go');
  assert.equal(highlights.provideDocumentHighlights(), 'highlights');
  assert.equal(own.provideHover(), 'server');

  setBuiltinFeatures('typescript', true);
  assert.equal(ts.provideHover(), 1);
});

// The Markdown preview and the image view against the real back end, with a file that tries
// every way previewed content could act on the page.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

// A 2 × 1 red PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAAD0lEQVR4nGP4z8DAwMDAAAAHAQEA6pBR4gAAAABJRU5ErkJggg==', 'base64');

const HOSTILE = `# Uso

<script>window.__ran = 'script'</script>
<style>body { display: none }</style>
<p style="color: red" data-cmd="help.about" id="pwn">styled <b data-cmd="help.about">bold</b></p>
<form action="/x"><input name="q" value="typed"><button data-cmd="folder.close">go</button></form>
<img src="img/dot.png" onerror="window.__ran = 'onerror'">
<img src="x:broken" onerror="window.__ran = 'onerror2'">
<a href="javascript:window.__ran='link'">raw link</a>

[md link](javascript:window.__ran='md') and [next](#uso-1) and [web](https://example.invalid/x)

![rel](img/dot.png)

- [x] done
- [ ] open
${'\nfiller paragraph\n'.repeat(60)}
## Uso

\`\`\`golang
package main
\`\`\`
${'\nmore text\n'.repeat(60)}`;

describe('previews', { timeout: 180000 }, () => {
  let app;
  let browser;
  let page;
  let root;

  before(async () => {
    root = await tempDir('md');
    await mkdir(join(root, 'docs', 'img'), { recursive: true });
    await writeFile(join(root, 'docs', 'README.md'), HOSTILE);
    await writeFile(join(root, 'docs', 'img', 'dot.png'), PNG);
    const readme = join(root, 'docs', 'README.md');
    const state = {
      folders: [root], activeFolder: root, folder: root, env: { kind: 'windows', distro: '' },
      openFiles: [join(root, 'docs', 'img', 'dot.png'), readme], active: readme,
    };
    app = await startServe([], { 'state.json': JSON.stringify(state) });
    browser = await launchBrowser();
    page = await openPage(browser, app, () => {
      window.__opened = [];
      window.open = (url) => { window.__opened.push(url); return null; };
    });
  });
  after(() => endSuite(browser, app, root));

  test('hostile Markdown renders without script, style, forms, data attributes or script links', async () => {
    await page.waitForSelector('#editor-host.md-split #md-preview h2');
    const seen = await page.$eval('#md-preview', (p) => ({
      scripts: p.querySelectorAll('script, style, form, button, iframe').length,
      styled: p.querySelectorAll('[style]').length,
      data: [...p.querySelectorAll('*')].filter((e) => [...e.attributes].some((a) => a.name.startsWith('data-'))).length,
      handlers: [...p.querySelectorAll('*')].filter((e) => [...e.attributes].some((a) => a.name.startsWith('on'))).length,
      inputs: [...p.querySelectorAll('input')].map((i) => [i.type, i.checked, i.disabled]),
      scriptLinks: [...p.querySelectorAll('a')].filter((a) => /script/i.test(a.getAttribute('href') ?? '')).length,
      ids: [...p.querySelectorAll('[id]')].map((e) => e.id),
      images: [...p.querySelectorAll('img')].map((i) => i.getAttribute('src')),
    }));
    assert.deepEqual(
      { ...seen, images: undefined },
      {
        scripts: 0, styled: 0, data: 0, handlers: 0, scriptLinks: 0, images: undefined,
        inputs: [['checkbox', true, true], ['checkbox', false, true]],
        ids: ['uso', 'user-content-pwn', 'uso-1'],
      },
    );
    const local = `/localfile?path=${encodeURIComponent(join(root, 'docs', 'img', 'dot.png'))}`;
    assert.deepEqual(seen.images, [local, null, local]);
    await page.waitForFunction(() => [...document.querySelectorAll('#md-preview img')].filter((i) => i.naturalWidth === 2).length === 2);
    await page.waitForSelector('#md-preview pre code span[class^="mtk"]');

    // Clicks on anything the file wrote run nothing: no command, no script, no navigation.
    const address = page.url();
    for (const text of ['bold', 'raw link', 'md link']) await page.click(`#md-preview :text("${text}")`);
    await page.click('#md-preview :text("web")', { button: 'middle' });
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.__ran), undefined);
    assert.equal(await page.isHidden('#modal'), true);
    assert.equal(page.url(), address);
    assert.deepEqual(await page.evaluate(() => window.__opened), []);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).display), 'flex');

    await page.click('#md-preview :text("next")');
    await page.waitForFunction(() => {
      const p = document.querySelector('#md-preview');
      const h = document.getElementById('uso-1');
      return h && Math.abs(h.getBoundingClientRect().top - p.getBoundingClientRect().top) < 40;
    });
  });

  test('the preview key cycles the modes; an image tab shows the image with its size', async () => {
    await page.click('.monaco-editor .view-lines');
    await page.keyboard.press('Control+Shift+V');
    await page.waitForSelector('#editor-host.md-only');
    assert.equal(await page.getAttribute('#md-toolbar button.active', 'data-mode'), 'preview');
    await page.keyboard.press('Control+Shift+V');
    await page.waitForFunction(() => !document.querySelector('#editor-host').matches('.md-only, .md-split'));
    await page.click('#md-toolbar [data-mode="split"]');
    await page.waitForSelector('#editor-host.md-split');

    await page.click('#tabs .tab:has-text("dot.png")');
    await page.waitForSelector('#image-view:not([hidden]).fit');
    assert.equal(await page.isHidden('#md-toolbar'), true);
    await page.waitForFunction(() => document.querySelector('#image-view .image-info')?.textContent.startsWith('2 × 1 px · '));
    await page.click('#image-view img');
    assert.equal(await page.getAttribute('#image-view', 'data-zoom'), '1');
    assert.match(await page.textContent('#image-view .image-info'), /^2 × 1 px · 100 % · /);
  });
});

// The search view against the real back end: two project folders, a regex with groups replaced
// byte-exact in a CRLF file with a byte-order mark, and an expression the page refuses.
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

const BOM = '\uFEFF';
const summary = (page) => page.textContent('#search-summary');
const fileNames = (page) => page.$$eval('#search-results .search-file .row-name', (els) => els.map((e) => e.textContent).sort());

async function searchFor(page, text) {
  await page.fill('#search-input', text);
  await page.waitForFunction(() => /resultado|Sin resultados/.test(document.querySelector('#search-summary')?.textContent ?? ''));
}

describe('search view', { timeout: 180000 }, () => {
  let app;
  let browser;
  let page;
  let one;
  let two;

  before(async () => {
    one = await tempDir('one');
    two = await tempDir('two');
    // Enough files that the first folder's search is still running when the second one starts.
    await mkdir(join(one, 'filler'));
    for (let i = 0; i < 3000; i++) await writeFile(join(one, 'filler', `f${i}.txt`), 'nothing to see\n'.repeat(20));
    await mkdir(join(one, 'src'));
    await writeFile(join(one, 'src', 'a.txt'), 'alpha foo-bar\n');
    await writeFile(join(one, 'crlf.txt'), `${BOM}foo-bar one\r\nfoo-baz\r\n`);
    await writeFile(join(two, 'b.txt'), 'foo-bar two\n');
    const state = { folders: [one, two], activeFolder: one, folder: one, env: { kind: 'windows', distro: '' } };
    app = await startServe([], { 'state.json': JSON.stringify(state) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, one, two));

  test('every project folder answers, and the view opens from its key', async () => {
    await page.keyboard.press('Control+Shift+F');
    await page.waitForSelector('#view-search.active');
    assert.equal(await page.textContent('#search-title'), 'BUSCAR');
    await searchFor(page, 'foo');
    assert.deepEqual(await fileNames(page), ['a.txt', 'b.txt', 'crlf.txt']);
    assert.match(await summary(page), /^4 resultado\(s\) en 3 archivo\(s\) · 3003 archivos · 2 proyecto\(s\) · \d+ ms$/);
    const hit = page.locator('#search-results .search-hit', { hasText: 'two' });
    assert.equal(await hit.locator('.hit').textContent(), 'foo');
  });

  test('the explorer searches below a folder', async () => {
    await page.click('.act[data-view="explorer"]');
    await page.locator('#tree .row', { has: page.locator('.row-name', { hasText: /^src$/ }) }).click({ button: 'right' });
    await page.locator('#ctxmenu .tv-menu-item', { hasText: 'Buscar en esta carpeta…' }).click();
    await page.waitForSelector('#view-search.active');
    assert.equal(await page.inputValue('#search-include'), 'src/**');
    await page.waitForFunction(() => /^1 resultado/.test(document.querySelector('#search-summary')?.textContent ?? ''));
    assert.deepEqual(await fileNames(page), ['a.txt']);
    await page.fill('#search-include', '');
  });

  test('a refused expression is named and the result on screen stays', async () => {
    await page.focus('#search-input');
    await page.keyboard.press('Alt+R');
    assert.equal(await page.getAttribute('#opt-regex', 'class'), 'search-toggle on');
    await searchFor(page, 'fo+');
    await page.fill('#search-input', 'a(');
    await page.waitForFunction(() => document.querySelector('#search-summary')?.textContent.startsWith('Regex inválida: '));
    assert.match(await summary(page), /^Regex inválida: Invalid regular expression: \/a\(\/: Unterminated group$/);
    assert.deepEqual(await fileNames(page), ['a.txt', 'b.txt', 'crlf.txt']);
  });

  test('groups are replaced byte-exact with the query on screen, even after typing on', async () => {
    await searchFor(page, '(\\w+)-(\\w+)');
    await page.fill('#replace-input', '${2}_$1');
    const shown = page.locator('#search-results .search-hit', { hasText: 'two' });
    assert.equal(await shown.locator('.hit-old').textContent(), 'foo-bar');
    assert.equal(await shown.locator('.hit-new').textContent(), 'bar_foo');

    await page.fill('#search-input', 'two');
    await page.click('#replace-all');
    await page.waitForSelector('#modal .tv-dialog-message');
    assert.equal(await page.textContent('#modal .tv-dialog-message'),
      'Se reemplazarán 4 coincidencia(s) en 3 archivo(s) por "${2}_$1".');
    await page.waitForTimeout(400); // the search typed above answers while the dialog is open
    await page.click('#modal button.primary');
    await page.locator('#toasts .toast.ok', { hasText: '4 reemplazo(s) en 3 archivo(s)' }).waitFor();
    const wait = async (path, want) => {
      for (let i = 0; i < 50 && (await readFile(path, 'utf8')) !== want; i++) await new Promise((r) => setTimeout(r, 100));
      return readFile(path);
    };
    assert.deepEqual(await wait(join(one, 'crlf.txt'), `${BOM}bar_foo one\r\nbaz_foo\r\n`), Buffer.from(`${BOM}bar_foo one\r\nbaz_foo\r\n`));
    assert.equal((await wait(join(two, 'b.txt'), 'bar_foo two\n')).toString(), 'bar_foo two\n');
    assert.equal(await readFile(join(one, 'src', 'a.txt'), 'utf8'), 'alpha bar_foo\n');
  });
});

// Projects, the explorer and its file operations, and the theme picker, against the real back end.
import assert from 'node:assert/strict';
import { mkdir, readFile, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

const rowNames = (page) => page.$$eval('#tree .row .row-name', (els) => els.map((e) => e.textContent));
const row = (page, name) => page.locator('#tree .row', { has: page.locator('.row-name', { hasText: new RegExp(`^${name.replace('.', '\\.')}$`) }) });
// A press anywhere outside a menu closes it.
const closeMenu = (page) => page.evaluate(() => document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
const menuEntry = (page, label) => page.locator('#ctxmenu .tv-menu-item', { hasText: label });

describe('projects and explorer', { timeout: 180000 }, () => {
  let app;
  let browser;
  let page;
  let one;
  let two;

  before(async () => {
    one = await tempDir('one');
    two = await tempDir('two');
    await mkdir(join(one, 'lib'));
    await writeFile(join(one, 'a.go'), 'package a\n');
    await writeFile(join(one, 'lib', 'b.go'), 'package lib\n');
    await writeFile(join(two, '.env'), 'X=1\n');
    const state = {
      folders: [one], activeFolder: one, folder: one, env: { kind: 'windows', distro: '' },
      openFiles: [join(one, 'lib', 'b.go')], active: join(one, 'lib', 'b.go'), recent: [one],
    };
    app = await startServe([], { 'state.json': JSON.stringify(state) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, one, two));

  test('a restored project shows its tree, title and environment, named after the Linux host', async () => {
    assert.equal(await page.title(), `${one.split('/').pop()} — talvoro`);
    assert.deepEqual(await rowNames(page), [one.split('/').pop(), 'lib', 'a.go']);
    assert.match(await page.textContent('#explorer-title'), / · Linux$/);
    assert.equal(await page.textContent('#tree .row.tv-root .row-env'), 'Linux');
    assert.equal(await page.textContent('#sb-env span'), 'Linux');
    assert.match(await page.getAttribute('#sb-env', 'title'), /Linux/);

    // Without wsl.exe nothing that needs it is offered: environment picker, menus, welcome screen.
    await page.click('#sb-env');
    await page.waitForSelector('#overlay:not([hidden]) #qp-list .qp-item');
    const envs = await page.$$eval('#qp-list .qp-item', (els) => els.map((e) => [e.querySelector('.qp-label').textContent, e.querySelector('.qp-detail').textContent]));
    assert.deepEqual(envs, [['Linux', 'sh · rutas /…']]);
    await page.keyboard.press('Escape');
    await page.click('#tb-menu');
    const entries = await page.$$eval('#ctxmenu .tv-menu-item', (els) => els.map((e) => e.textContent));
    assert.ok(entries.some((t) => t.includes('Abrir carpeta…')), entries.join('|'));
    assert.ok(!entries.some((t) => /WSL|Windows/.test(t)), entries.join('|'));
    await closeMenu(page);
    assert.equal(await page.isHidden('#welcome [data-cmd="folder.openWSL"]'), true);
    assert.equal(await page.textContent('#welcome [data-cmd="folder.open"]'), 'Abrir carpeta');
    assert.match(await page.textContent('#welcome-tagline'), /— Linux$/);

    await row(page, 'a.go').click({ button: 'right' });
    assert.equal(await menuEntry(page, 'Mostrar en la carpeta').count(), 1);
    assert.equal(await menuEntry(page, 'Explorador de Windows').count(), 0);
    await closeMenu(page);
  });

  test('a second project keeps the first open; the title counts both', async () => {
    await page.evaluate(() => document.querySelector('#tb-project').click());
    await page.waitForSelector('#overlay:not([hidden])');
    await page.fill('#qp-input', 'Cerrar');
    await page.waitForFunction(() => document.querySelector('#qp-list .qp-label')?.textContent === 'Cerrar carpeta');
    await page.keyboard.press('Escape');
    // In a browser there is no native dialog: the page's own folder picker stands in.
    await page.keyboard.press('Control+K');
    await page.keyboard.press('Control+O');
    await page.waitForSelector('#modal .picker');
    await page.fill('#modal .picker-path', two);
    await page.press('#modal .picker-path', 'Enter');
    await page.waitForFunction((p) => document.querySelector('#modal .picker-path')?.value === p, two);
    await page.click('#modal button.primary');
    await page.waitForFunction(() => document.title === 'talvoro (2 proyectos)');
    assert.equal(await page.textContent('#tb-project .tb-name'), `${two.split('/').pop()} (+1)`);
    await page.waitForFunction(() => document.querySelector('#explorer-title')?.textContent === 'PROYECTOS (2)');
    assert.equal(await page.locator('#tree .row.tv-root').count(), 2);
    assert.equal(await page.textContent('#tree .row.active-root .row-name'), two.split('/').pop());
  });

  test('rename pre-selects the base name; renaming moves the open tab along', async () => {
    await row(page, '.env').click({ button: 'right' });
    await menuEntry(page, 'Renombrar…').click();
    await page.waitForSelector('#modal input');
    const selection = await page.$eval('#modal input', (e) => [e.selectionStart, e.selectionEnd]);
    assert.deepEqual(selection, [0, 4]);
    await page.keyboard.press('Escape');

    await row(page, 'lib').click();
    await row(page, 'b.go').click({ button: 'right' });
    await menuEntry(page, 'Renombrar…').click();
    await page.waitForSelector('#modal input');
    assert.deepEqual(await page.$eval('#modal input', (e) => [e.selectionStart, e.selectionEnd]), [0, 1]);
    await page.keyboard.type('c');
    await page.keyboard.press('Enter');
    await row(page, 'c.go').waitFor();
    await stat(join(one, 'lib', 'c.go'));
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent === 'c.go');
  });

  test('a new file with sub-folders is created, revealed and opened; deleting its folder closes it', async () => {
    await page.locator('#tree .row.tv-root').first().click({ button: 'right' });
    await menuEntry(page, 'Activar este proyecto').click();
    await page.waitForFunction((name) => document.querySelector('#tree .row.active-root .row-name')?.textContent === name, one.split('/').pop());
    await page.locator('#tree .row.tv-root').first().click({ button: 'right' });
    await menuEntry(page, 'Nuevo archivo…').click();
    await page.waitForSelector('#modal input');
    assert.equal(await page.getAttribute('#modal input', 'placeholder'), 'nombre.go  (admite sub/carpetas/)');
    await page.keyboard.type('pkg/util/x.go');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent === 'x.go');
    assert.equal(await page.textContent('#tree .row.selected .row-name'), 'x.go');
    await stat(join(one, 'pkg', 'util', 'x.go'));

    await row(page, 'pkg').click({ button: 'right' });
    await menuEntry(page, 'Eliminar').click();
    await page.waitForSelector('#modal .tv-dialog-message');
    assert.equal(await page.textContent('#modal .tv-dialog-message'), `¿Eliminar "pkg" de forma permanente?\n${join(one, 'pkg')}`);
    await page.click('#modal button.primary');
    await page.waitForFunction(() => ![...document.querySelectorAll('#tabs .tab-name')].some((e) => e.textContent === 'x.go'));
    await assert.rejects(stat(join(one, 'pkg')));
    await row(page, 'pkg').waitFor({ state: 'detached' });
  });

  test('closing the active project activates the last remaining one', async () => {
    await page.locator('#tree .row.tv-root').first().click({ button: 'right' });
    await menuEntry(page, 'Cerrar este proyecto').click();
    await page.waitForFunction((name) => document.title === `${name} — talvoro`, two.split('/').pop());
    assert.equal(await page.textContent('#tb-project .tb-name'), two.split('/').pop());
  });
});

describe('theme picker', { timeout: 120000 }, () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });

  const pickTheme = async (page, label) => {
    await page.click('#tb-menu');
    await page.locator('#ctxmenu .tv-menu-item', { hasText: 'Cambiar tema…' }).click();
    await page.waitForSelector('#overlay:not([hidden])');
    await page.fill('#qp-input', label);
    await page.waitForFunction((l) => document.querySelector('#qp-list .qp-label')?.textContent === l, label);
    await page.keyboard.press('Enter');
  };

  test('choosing a light theme switches the palette and writes settings.json', async () => {
    const app = await startServe([], { 'settings.json': JSON.stringify({ editor: { fontSize: 15 } }) });
    try {
      const page = await openPage(browser, app);
      assert.equal(await page.$eval('body', (b) => b.classList.contains('light')), false);
      await pickTheme(page, 'VS Light');
      await page.waitForFunction(() => document.body.classList.contains('light'));
      const written = JSON.parse(await readFile(join(app.configDir, 'settings.json'), 'utf8'));
      assert.equal(written.editor.theme, 'vs');
      assert.equal(written.editor.fontSize, 15);
      await pickTheme(page, 'Alto contraste');
      await page.waitForFunction(() => !document.body.classList.contains('light'));
      await page.close();
    } finally {
      await app.stop();
    }
  });

  test('a settings.json the back end cannot read is never overwritten by the picker', async () => {
    const text = '{\n  // my font\n  "editor": { "fontSize": 15 }\n}\n';
    const app = await startServe([], { 'settings.json': text });
    try {
      const page = await openPage(browser, app);
      await page.waitForSelector('.toast.error');
      assert.match(await page.textContent('.toast.error'), /^settings\.json inválido, se usan valores por defecto:/);
      await pickTheme(page, 'VS Light');
      await page.waitForFunction(() => [...document.querySelectorAll('.toast.error')].some((t) => t.textContent.includes('corrígelo')));
      assert.equal(await readFile(join(app.configDir, 'settings.json'), 'utf8'), text);
      assert.equal(await page.$eval('body', (b) => b.classList.contains('light')), false);
      await page.close();
    } finally {
      await app.stop();
    }
  });
});

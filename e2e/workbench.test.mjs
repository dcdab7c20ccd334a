// The workbench against the real back end on a folder named on the command line: files changed
// on disk, a save racing with typing, and quitting with unsaved files.
import assert from 'node:assert/strict';
import { mkdir, readFile, rm, utimes, writeFile } from 'node:fs/promises';
import { basename, join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

// Holds back the page's WriteFile calls on their way to the worker that holds its socket while
// window.holdWrites is set, so a test can type while a save is on its way.
function holdWrites() {
  const send = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (data, ...rest) {
    if (window.holdWrites && typeof data === 'string' && data.includes('"op":"WriteFile"')) {
      setTimeout(() => send.call(this, data, ...rest), window.holdWrites);
      return;
    }
    send.call(this, data, ...rest);
  };
}

describe('workbench', { timeout: 180000 }, () => {
  let app;
  let browser;
  let page;
  let project;
  const file = (name) => join(project, name);

  const activate = async (name) => {
    await page.click(`#tabs .tab:has(.tab-name:text-is("${name}"))`);
    await page.waitForFunction((n) => document.querySelector('#tabs .tab.active .tab-name')?.textContent === n, name);
    await page.click('#editor .view-lines');
  };
  const editorText = () => page.$eval('#editor .view-lines', (e) => e.textContent.replace(/\u00a0/g, ' '));
  const isDirty = (name) => page.$eval(`#tabs .tab:has(.tab-name:text-is("${name}"))`, (e) => e.classList.contains('dirty'));
  const focusWindow = () => page.evaluate(() => window.dispatchEvent(new Event('focus')));
  // Changes a file behind the editor's back, with a modification time it cannot have seen.
  const changeOnDisk = async (name, text) => {
    await writeFile(file(name), text);
    const later = new Date(Date.now() + 5000);
    await utimes(file(name), later, later);
  };

  before(async () => {
    project = await tempDir('workbench');
    await mkdir(join(project, 'sub'));
    await writeFile(file('a.txt'), 'alfa\n');
    await writeFile(file('b.txt'), 'beta\n');
    await writeFile(file('sub/c.txt'), 'gamma\n');
    // The saved state knows no project; the open files come back once the folder is opened.
    const state = { openFiles: [file('a.txt'), file('b.txt'), file('sub/c.txt')], active: file('a.txt') };
    app = await startServe([project], { 'state.json': JSON.stringify(state) });
    browser = await launchBrowser();
    page = await openPage(browser, app, holdWrites);
  });
  after(() => endSuite(browser, app, project));

  test('the folder on the command line is the open project', async () => {
    assert.match(await page.title(), new RegExp(basename(project)));
    const tabs = await page.$$eval('#tabs .tab .tab-name', (els) => els.map((e) => e.textContent));
    assert.deepEqual(tabs, ['a.txt', 'b.txt', 'c.txt']);
  });

  test('a clean file changed on disk is reloaded; a modified one is kept and asks before saving', async () => {
    await activate('a.txt');
    await changeOnDisk('a.txt', 'alfa de fuera\n');
    await focusWindow();
    await page.waitForFunction(() => document.querySelector('#editor .view-lines')?.textContent.replace(/\u00a0/g, ' ').includes('alfa de fuera'));
    assert.equal(await isDirty('a.txt'), false);

    await page.keyboard.press('Control+End');
    await page.keyboard.type('mio');
    await changeOnDisk('a.txt', 'otra vez de fuera\n');
    await focusWindow();
    await page.waitForSelector('#toasts .toast:has-text("a.txt cambió en disco y tiene cambios sin guardar.")');
    assert.match(await editorText(), /mio/);
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+S');
    await page.waitForSelector('#modal:has-text("Archivo modificado en disco")');
    await page.click('#modal button:text-is("Cancelar")');
    assert.equal(await readFile(file('a.txt'), 'utf8'), 'otra vez de fuera\n');
    assert.equal(await isDirty('a.txt'), true);
    await page.keyboard.press('Control+S');
    await page.click('#modal button:text-is("Sobrescribir")');
    await page.waitForFunction(() => !document.querySelector('#tabs .tab.active')?.classList.contains('dirty'));
    assert.equal(await readFile(file('a.txt'), 'utf8'), 'alfa de fuera\nmio');
  });

  test('text typed while a save is being written keeps the file modified', async () => {
    await activate('b.txt');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('uno');
    await page.evaluate(() => { window.holdWrites = 800; });
    await page.keyboard.press('Control+S');
    await page.keyboard.type('dos');
    await page.waitForFunction(() => document.querySelector('#sb-msg')?.textContent === 'Guardado b.txt');
    await page.evaluate(() => { window.holdWrites = 0; });
    assert.equal(await readFile(file('b.txt'), 'utf8'), 'beta\nuno');
    assert.equal(await isDirty('b.txt'), true);
  });

  test('quitting lists every unsaved file, and a failed save keeps the window open', async () => {
    await activate('c.txt');
    await page.keyboard.type('cambio ');
    // Its folder disappears, so saving c.txt fails; b.txt is still modified from before.
    await rm(join(project, 'sub'), { recursive: true });
    await page.click('#tb-close');
    const dialog = await page.waitForSelector('#modal:has-text("Salir de talvoro")');
    const message = await dialog.textContent();
    assert.match(message, /Hay 2 archivo\(s\) sin guardar/);
    assert.match(message, /• b\.txt/);
    assert.match(message, /• c\.txt/);
    await page.click('#modal button:text-is("Guardar y salir")');
    await page.waitForSelector('#toasts .toast.error:has-text("Error al guardar c.txt")');
    assert.equal(await readFile(file('b.txt'), 'utf8'), 'beta\nunodos');
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(app.child.exitCode, null, 'the back end must still run');
    assert.equal(await isDirty('c.txt'), true);
  });
});

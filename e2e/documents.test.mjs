// Documents against the real back end: restoring open files from the saved state and writing
// them back with their own line endings and byte-order marks.
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

describe('documents', { timeout: 120000 }, () => {
  let app;
  let browser;
  let page;
  let project;

  before(async () => {
    project = await tempDir('project');
    await writeFile(join(project, 'crlf.txt'), '\ufeffuno\r\ndos\r\n');
    await writeFile(join(project, 'plain.go'), 'package main\n');
    await writeFile(join(project, 'tabs.sh'), '#!/bin/sh\nif true; then\n\tcat <<-EOF\n\t\thola\n\tEOF\nfi\n');
    const state = {
      folders: [project], activeFolder: project, folder: project,
      env: { kind: 'windows', distro: '' },
      openFiles: [join(project, 'crlf.txt'), join(project, 'plain.go')],
      active: join(project, 'crlf.txt'), recent: [project],
    };
    const settings = { editor: { autoSave: true } };
    app = await startServe([], { 'state.json': JSON.stringify(state), 'settings.json': JSON.stringify(settings, null, 2) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, project));

  test('start-up restores the open files and activates the saved one', async () => {
    const tabs = await page.$$eval('#tabs .tab .tab-name', (els) => els.map((e) => e.textContent));
    assert.deepEqual(tabs, ['crlf.txt', 'plain.go']);
    assert.equal(await page.$eval('#tabs .tab.active .tab-name', (e) => e.textContent), 'crlf.txt');
    assert.equal(await page.textContent('#sb-eol'), 'CRLF');
    assert.equal(await page.textContent('#sb-enc'), 'UTF-8 BOM');
    assert.equal(await page.isHidden('#welcome'), true);
  });

  test('an edit is auto-saved with the file\'s CRLF line endings and byte-order mark', async () => {
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('tres');
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active')?.classList.contains('dirty'));
    await page.waitForFunction(() => !document.querySelector('#tabs .tab.active')?.classList.contains('dirty'), null, { timeout: 10000 });
    const bytes = await readFile(join(project, 'crlf.txt'));
    assert.equal(bytes.toString('utf8'), '\ufeffuno\r\ndos\r\ntres');
  });

  test('a file keeps its own indentation: Tab in a tab-indented script inserts a tab', async () => {
    await page.keyboard.press('Control+P');
    await page.waitForSelector('#overlay:not([hidden])');
    await page.keyboard.type('tabs.sh');
    await page.waitForFunction(() => document.querySelector('#qp-list .qp-item .qp-label')?.textContent === 'tabs.sh');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent === 'tabs.sh');
    assert.match(await page.textContent('#sb-indent'), /^Tab: /);
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+End');
    await page.keyboard.press('Tab');
    await page.keyboard.type('exit 0');
    await page.keyboard.press('Control+S');
    await page.waitForFunction(() => !document.querySelector('#tabs .tab.active')?.classList.contains('dirty'));
    assert.match(await readFile(join(project, 'tabs.sh'), 'utf8'), /\nfi\n\texit 0$/);

    // Converted to spaces, the file stays with spaces when the settings are loaded again (below).
    await page.click('#sb-indent');
    await page.waitForSelector('#overlay:not([hidden])');
    await page.keyboard.type('Convertir indentación a espacios');
    await page.waitForFunction(() => document.querySelector('#qp-list .qp-item .qp-label')?.textContent === 'Convertir indentación a espacios');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#sb-indent')?.textContent.startsWith('Espacios: '));
  });

  test('the first save of a two-space settings.json keeps its two spaces; the reload of the settings keeps each file\'s own indentation', async () => {
    await page.keyboard.press('Control+Alt+S');
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent === 'settings.json');
    assert.equal(await page.textContent('#sb-indent'), 'Espacios: 2');
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+End');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Control+S');
    await page.waitForFunction(() => !document.querySelector('#tabs .tab.active')?.classList.contains('dirty'));
    const text = await readFile(join(app.configDir, 'settings.json'), 'utf8');
    assert.match(text, /^  "editor": \{$/m);
    assert.match(text, /^    "autoSave": true$/m);

    await page.waitForFunction(() => document.querySelector('#sb-msg')?.textContent === 'Configuración aplicada');
    await page.click('#tabs .tab:has-text("tabs.sh")');
    assert.match(await page.textContent('#sb-indent'), /^Espacios: /);
  });
});

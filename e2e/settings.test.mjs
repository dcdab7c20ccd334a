// Settings, snippets, the tools report and the about box against the real back end.
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

const standIn = new URL('../src/env/testdata/bin', import.meta.url).pathname;

const SNIPPETS = `{
  // my own
  "go": {
    "Mine": { "prefix": ["iferr", "ie"], "body": ["if e != nil { return e }$0"], "description": "mío", },
  },
  /* shell counts as bash */
  "bash": { "Hi": { "body": "echo hi // not a comment" } },
}
`;

describe('settings, snippets, tools and about', { timeout: 240000 }, () => {
  let app;
  let browser;
  let page;
  let project;

  const pick = async (chord, text, label) => {
    await page.keyboard.press(chord);
    await page.waitForSelector('#overlay:not([hidden])');
    await page.fill('#qp-input', text);
    await page.waitForFunction((l) => document.querySelector('#qp-list .qp-item .qp-label')?.textContent === l, label);
  };

  before(async () => {
    project = await tempDir('settings');
    await writeFile(join(project, 'a.go'), 'package a\n\nfunc f() {\n\tg()\n}\n');
    const state = {
      folders: [project], activeFolder: project, folder: project, env: { kind: 'windows', distro: '' },
      openFiles: [join(project, 'a.go')], active: join(project, 'a.go'), recent: [project],
    };
    process.env.PATH = `${standIn}:${process.env.PATH}`;
    app = await startServe([], { 'state.json': JSON.stringify(state), 'snippets.json': SNIPPETS, 'settings.json': '{"editor": {}}\n' });
    browser = await launchBrowser();
    await browser.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, project));

  test('user snippets come first in the snippet list and insert their body', async () => {
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+End');
    await pick('Control+J', 'iferr', 'iferr');
    const first = await page.$eval('#qp-list .qp-item', (e) => [e.querySelector('.qp-detail').textContent, e.querySelector('.qp-key')?.textContent]);
    assert.deepEqual(first, ['mío', 'usuario']);
    assert.equal(await page.$$eval('#qp-list .qp-item', (els) => els.filter((e) => e.querySelector('.qp-label').textContent === 'iferr').length), 2);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Control+S');
    await page.waitForFunction(() => !document.querySelector('#tabs .tab.active').classList.contains('dirty'));
    assert.match(await readFile(join(project, 'a.go'), 'utf8'), /\nif e != nil \{ return e \}$/);

    await page.click('#activitybar [data-view="snippets"]');
    const firstRow = await page.$eval('#snippet-list .snippet-row', (e) => e.textContent);
    assert.equal(firstRow, 'iferrmío★ GO');
    assert.ok(await page.$$eval('#snippet-list .snippet-row', (els) => els.some((e) => e.textContent === 'HiHi★ BASH')));
  });

  test('surround with an empty selection wraps the current line without its indentation', async () => {
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+Home');
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowDown');
    await pick('Control+Alt+T', 'if', '1. if');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+S');
    await page.waitForFunction(() => !document.querySelector('#tabs .tab.active').classList.contains('dirty'));
    assert.match(await readFile(join(project, 'a.go'), 'utf8'), /func f\(\) \{\n\tif cond \{\n\t\tg\(\)\n\t\}\n\}/);
  });

  test('saving settings.json applies it at once', async () => {
    // Written behind the page's back: only the save in the editor makes it count.
    await writeFile(join(app.configDir, 'settings.json'), '{"editor": {"theme": "talvoro-light"}, "lspEnabled": false}\n');
    await page.waitForTimeout(200);
    assert.equal(await page.$eval('body', (b) => b.classList.contains('light')), false);
    await page.keyboard.press('Control+Alt+S');
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent === 'settings.json');
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+End');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Control+S');
    await page.waitForFunction(() => document.querySelector('#sb-msg')?.textContent === 'Configuración aplicada');
    assert.equal(await page.$eval('body', (b) => b.classList.contains('light')), true);
  });

  test('the tools report lists the host, then each distribution, with the five main languages', async () => {
    await page.keyboard.press('Control+Shift+A');
    await page.fill('#qp-input', '>Detectar herramientas');
    await page.waitForFunction(() => document.querySelector('#qp-list .qp-label')?.textContent.startsWith('Detectar'));
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#output')?.textContent.includes('Los comandos se configuran'), null, { timeout: 90000 });
    const lines = await page.$$eval('#output > span', (els) => els.map((e) => e.textContent.replace(/\n$/, '')));
    assert.deepEqual(lines.filter((l) => l.startsWith('──')), ['── Linux ──', '── WSL: Ubuntu ──', '── WSL: Debian ──']);
    const languages = lines.slice(1, 6).map((l) => l.slice(2, 12).trim());
    assert.deepEqual(languages, ['Go', 'Java', 'PHP', 'JavaScript', 'Bash']);
    // A blank line, still shown, before the closing hint; what is missing is in the error colour.
    assert.deepEqual(lines.slice(-2), ['', 'Los comandos se configuran en settings.json → languages.<lang>.run / format / version']);
    for (const line of await page.$$eval('#output > span.err', (els) => els.map((e) => e.textContent))) assert.match(line, /not found\n$/);
  });

  test('the about box shows the machine and copies its report', async () => {
    await page.click('#activitybar [data-cmd="help.about"]');
    await page.waitForSelector('#modal .tv-about');
    assert.deepEqual(await page.$$eval('#modal .about-section h4', (els) => els.map((e) => e.textContent)), ['Sistema', 'Memoria', 'Discos', 'Talvoro']);
    await page.waitForFunction(() => [...document.querySelectorAll('#modal dd')].some((d) => d.textContent === 'Ubuntu, Debian'));
    await page.click('#modal button:has-text("Copiar información")');
    await page.waitForFunction(() => document.querySelector('#sb-msg')?.textContent === 'Información copiada');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.match(copied, /^Talvoro v\S+\n.*\nCPU: .*\nRAM: .*\nDiscos:\n/);
    assert.match(copied, /\nWSL: Ubuntu, Debian\n/);
    await page.click('#modal button.primary');
    await page.waitForSelector('#modal', { state: 'hidden' });
  });
});

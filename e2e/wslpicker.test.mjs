// The WSL folder picker over the stand-in wsl.exe. Linux has no \\wsl.localhost share, so the
// back end's working folder holds one directory per share path the picker lists: on POSIX such
// a path is a single relative file name.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

const standIn = new URL('../src/env/testdata/bin', import.meta.url).pathname;

const TREE = {
  Ubuntu: { '/': ['etc', 'home'], '/home': ['ana'], '/home/ana': ['.config', 'proj'], '/home/ana/.config': ['nvim'], '/home/ana/proj': ['cmd'] },
  Debian: { '/': ['home'], '/home': ['ana'], '/home/ana': ['src'] },
};

const share = (distro, path) => `\\\\wsl.localhost\\${distro}${path === '/' ? '\\' : path.replaceAll('/', '\\')}`;

describe('WSL folder picker', { timeout: 120000 }, () => {
  let app;
  let browser;
  let page;
  let shares;
  const cwd = process.cwd();

  const msg = () => page.textContent('#modal .picker-msg');
  const pathValue = () => page.inputValue('#modal .picker-path');
  const goTo = async (path) => {
    await page.fill('#modal .picker-path', path);
    await page.press('#modal .picker-path', 'Enter');
  };

  before(async () => {
    shares = await tempDir('shares');
    for (const [distro, folders] of Object.entries(TREE)) {
      for (const [path, subs] of Object.entries(folders)) {
        for (const sub of subs) await mkdir(join(shares, share(distro, path), sub), { recursive: true });
      }
    }
    process.env.PATH = `${standIn}:${process.env.PATH}`;
    process.env.TALVORO_WSL_HOME = '/home/ana';
    process.chdir(shares);
    try {
      app = await startServe();
    } finally {
      process.chdir(cwd);
    }
    browser = await launchBrowser();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, shares));

  test('starts in the home folder of the first distribution and walks typed paths', async () => {
    await page.click('#welcome [data-cmd="folder.openWSL"]');
    await page.waitForSelector('#modal .picker');
    await page.waitForFunction(() => document.querySelector('#modal .picker-path')?.value === '/home/ana');
    assert.deepEqual(await page.$$eval('#modal .picker-distro option', (o) => o.map((e) => e.value)), ['Ubuntu', 'Debian']);
    assert.equal(await msg(), '\\\\wsl.localhost\\Ubuntu\\home\\ana');
    assert.equal(await page.textContent('#modal .row.selected .row-name'), 'ana');
    assert.equal(await page.locator('#modal .row.selected .codicon-home').count(), 1);

    // A hidden folder on the way turns on hidden folders.
    assert.equal(await page.$eval('#modal [title="Mostrar carpetas ocultas"]', (b) => b.classList.contains('on')), false);
    await goTo('/home/ana/.config/');
    await page.waitForFunction(() => document.querySelector('#modal .row.selected .row-name')?.textContent === '.config');
    assert.equal(await pathValue(), '/home/ana/.config');
    assert.equal(await page.$eval('#modal [title="Mostrar carpetas ocultas"]', (b) => b.classList.contains('on')), true);

    // A missing folder stops at the deepest one that exists.
    await goTo('/home/ana/nope/deeper');
    await page.waitForFunction(() => document.querySelector('#modal .picker-msg')?.textContent === 'No existe: /home/ana/nope');
    assert.equal(await pathValue(), '/home/ana');

    // ArrowLeft on "/" keeps "/".
    await page.click('#modal .row[title="/"] .row-name');
    await page.focus('#modal .picker-tree');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await pathValue(), '/');
    await page.keyboard.press('ArrowDown');
    assert.equal(await pathValue(), '/etc');

    // Escape in the new-folder row only hides the row.
    await page.click('#modal [title="Nueva carpeta dentro de la seleccionada"]');
    assert.equal(await page.getAttribute('#modal .picker-new input', 'placeholder'), 'nueva carpeta en /etc');
    await page.keyboard.press('Escape');
    assert.equal(await page.isHidden('#modal .picker-new'), true);
    assert.equal(await page.isVisible('#modal .picker'), true);
  });

  test('"Abrir" opens the share path as a project in that distribution', async () => {
    await goTo('/home/ana/proj');
    await page.waitForFunction(() => document.querySelector('#modal .picker-msg')?.textContent.endsWith('\\proj'));
    await page.click('#modal button.primary');
    await page.waitForFunction(() => document.title === 'proj — talvoro');
    await page.waitForFunction(() => document.querySelector('#sb-env span')?.textContent === 'WSL: Ubuntu');
    assert.equal(await page.textContent('#explorer-title'), 'PROJ · WSL: Ubuntu');
    assert.deepEqual(await page.$$eval('#tree .row .row-name', (e) => e.map((x) => x.textContent)), ['proj', 'cmd']);

    // The folder's own distribution wins over the selected environment.
    await page.keyboard.press('Control+Alt+E');
    await page.waitForSelector('#overlay:not([hidden])');
    assert.equal(await page.getAttribute('#qp-input', 'placeholder'), 'La carpeta abierta está en WSL: los comandos siempre corren en su distro');
    await page.waitForFunction(() => document.querySelectorAll('#qp-list .qp-item').length === 3);
    const items = await page.$$eval('#qp-list .qp-item', (els) => els.map((e) => [e.querySelector('.qp-label').textContent, e.querySelector('.qp-key')?.textContent ?? '']));
    assert.deepEqual(items, [['Linux', ''], ['WSL: Ubuntu', 'actual'], ['WSL: Debian', '']]);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#overlay', { state: 'hidden' });
    assert.equal(await page.textContent('#sb-env span'), 'WSL: Ubuntu');
    assert.equal(await page.textContent('#explorer-title'), 'PROJ · WSL: Ubuntu');
  });

  test('switching the distribution starts again at its home; Escape cancels', async () => {
    await page.keyboard.press('Control+Shift+A');
    await page.fill('#qp-input', '>carpeta de WSL');
    await page.waitForFunction(() => document.querySelector('#qp-list .qp-label')?.textContent === 'Abrir carpeta de WSL…');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#modal .picker-path')?.value === '/home/ana');
    assert.equal(await page.inputValue('#modal .picker-distro'), 'Ubuntu');
    await page.selectOption('#modal .picker-distro', 'Debian');
    await page.waitForFunction(() => document.querySelector('#modal .picker-msg')?.textContent === '\\\\wsl.localhost\\Debian\\home\\ana');
    await page.click('#modal .row[title="/home/ana"] .twisty');
    await page.waitForSelector('#modal .row[title="/home/ana/src"]');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#modal', { state: 'hidden' });
    assert.equal(await page.title(), 'proj — talvoro');
  });
});

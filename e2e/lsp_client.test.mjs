// The language client against real servers: bash-language-server for synchronisation and
// diagnostics, and a scripted server for the ways a server fails (a crash loop, a death before
// its start is answered, a missing program with its installation, unanswered requests) and for
// a quick fix that the server carries out by asking the client to apply an edit.
import assert from 'node:assert/strict';
import { readdir, readFile, readlink, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

const tools = new URL('../tools/lsp/node_modules/.bin/', import.meta.url).pathname;
const scripted = new URL('./fixtures/scripted_server.mjs', import.meta.url).pathname;

const row = (page, name) => page.locator('#tree .row', { has: page.locator('.row-name', { hasText: new RegExp(`^${name.replace('.', '\\.')}$`) }) });

async function openFile(page, name) {
  await row(page, name).click();
  await page.waitForFunction((n) => document.querySelector('#tabs .tab.active .tab-name')?.textContent === n, name);
}

const lspState = (page) => page.$eval('#sb-lsp', (e) => (e.hidden ? 'hidden' : e.dataset.state));

// The node processes running in `folder` whose command line holds `needle` (the shell that
// starts a server is not counted).
async function serversIn(folder, needle) {
  let count = 0;
  for (const pid of (await readdir('/proc')).filter((n) => /^\d+$/.test(n))) {
    try {
      if ((await readlink(`/proc/${pid}/cwd`)) !== folder) continue;
      const args = (await readFile(`/proc/${pid}/cmdline`, 'utf8')).split('\0');
      if (args[0]?.endsWith('node') && args.some((a) => a.includes(needle))) count++;
    } catch {
      // Gone meanwhile, or not ours to read.
    }
  }
  return count;
}

// The log of the active document's server, as the log command shows it.
async function serverLog(page) {
  await page.keyboard.press('Escape');
  const before = await page.textContent('#tabs .tab.active .tab-name');
  await runAction(page, 'Ver log del servidor de lenguaje');
  await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent?.startsWith('Log LSP'));
  const text = (await page.$eval('#editor .view-lines', (e) => e.innerText)).replace(/\u00a0/g, ' ');
  await page.click(`#tabs .tab:has-text("${before}")`);
  return text;
}

async function runAction(page, title) {
  await page.keyboard.press('Control+Shift+A');
  await page.waitForSelector('#overlay:not([hidden]) #qp-input');
  await page.keyboard.type(title);
  await page.waitForSelector(`#qp-list .qp-item:has-text("${title}")`);
  await page.keyboard.press('Enter');
}

describe('language client', { timeout: 240000 }, () => {
  let app;
  let browser;
  let page;
  let project;
  const starts = (name) => readFile(join(project, name), 'utf8').then((t) => t.split('\n').filter(Boolean).length, () => 0);

  before(async () => {
    project = await tempDir('lsp');
    await writeFile(join(project, 'a.sh'), '#!/bin/bash\necho $undefined_var\n');
    await writeFile(join(project, 'b.sh'), '#!/bin/bash\necho "b"\n');
    await writeFile(join(project, 'crash.go'), 'package main\n');
    await writeFile(join(project, 'early.py'), 'print(1)\n');
    await writeFile(join(project, 'missing.php'), '<?php\n');
    await writeFile(join(project, 'slow.js'), 'const value = 1;\nvalue\n');
    await writeFile(join(project, 'fix.rb'), 'def greet\n');
    const settings = {
      editor: {},
      lspEnabled: true,
      languages: {
        shell: { lsp: { windows: `${tools}bash-language-server start` } },
        go: { lsp: { windows: `node ${scripted} crash ${join(project, 'go.starts')}` } },
        // Gone before its start can even be answered.
        python: { lsp: { windows: `echo early >> ${join(project, 'py.starts')}; echo 'scripted: no configuration, giving up' >&2; exit 4` } },
        // Missing until its installation copies the scripted server in place.
        php: {
          lsp: { windows: `${join(project, 'fake-language-server.mjs')} slow` },
          lspInstall: { windows: `echo installing the server && cp ${scripted} ${join(project, 'fake-language-server.mjs')}` },
        },
        javascript: { lsp: { windows: `node ${scripted} slow` } },
        ruby: { lsp: { windows: `node ${scripted} actions` } },
      },
    };
    const state = { folders: [project], activeFolder: project, folder: project, env: { kind: 'windows', distro: '' }, openFiles: [], recent: [project] };
    app = await startServe([], { 'state.json': JSON.stringify(state), 'settings.json': JSON.stringify(settings) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, project));

  test('a shell script gets one server, its diagnostics as markers and the problems badge, updated as it is edited', async () => {
    assert.equal(await lspState(page), 'hidden', 'no status item before a document of a served language');
    await openFile(page, 'a.sh');
    await page.waitForFunction(() => document.querySelector('#sb-lsp')?.dataset.state === 'ready', null, { timeout: 60000 });
    assert.equal((await page.textContent('#sb-lsp')).trim(), 'bash-language-server');
    await page.waitForSelector('#sb-problems:not([hidden])', { timeout: 60000 });
    // SC2154 (assigned nowhere) is a warning; SC2086 (unquoted) is only information.
    assert.equal(await page.$eval('#sb-problems', (e) => e.textContent), '01');
    assert.match(await page.$eval('#sb-problems', (e) => e.className), /sb-warning/);
    await page.waitForSelector('#editor .squiggly-warning');

    await openFile(page, 'b.sh');
    assert.equal(await page.isHidden('#sb-problems'), true, 'the badge follows the shown document');
    await openFile(page, 'a.sh');
    // Incremental changes reach the server: quoting and defining the variable clears both findings.
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('x=1\necho "$x"\n');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Home');
    await page.keyboard.press('Shift+End');
    await page.keyboard.type('echo "${undefined_var:-}"');
    await page.waitForFunction(() => document.querySelector('#sb-problems')?.hidden, null, { timeout: 60000 });
    assert.equal(await serversIn(project, 'bash-language-server'), 1, 'a second script only opens in the running server');
  });

  test('a server that crashes after being ready is restarted three times, then stays in error with one message', async () => {
    await openFile(page, 'crash.go');
    await page.waitForFunction(() => document.querySelector('#sb-lsp')?.dataset.state === 'error', null, { timeout: 60000 });
    assert.equal(await starts('go.starts'), 4);
    await page.waitForSelector('#toasts .toast.error:has-text("crashing on purpose")');
    assert.equal(await page.locator('#toasts .toast.error').count(), 1);
    assert.match(await page.getAttribute('#sb-lsp', 'title'), /^node · error · Linux\n\nClic para opciones$/);
    await page.click('#toasts .toast.error');
  });

  test('a server that dies before answering its start is reported at once, once', async () => {
    const started = Date.now();
    await openFile(page, 'early.py');
    await page.waitForSelector('#toasts .toast.error:has-text("no configuration, giving up")', { timeout: 20000 });
    assert.ok(Date.now() - started < 20000);
    assert.equal(await lspState(page), 'error');
    assert.equal(await page.textContent('#toasts .toast.error'), 'echo se detuvo en Linux:\nscripted: no configuration, giving up');
    await page.waitForTimeout(500);
    assert.equal(await page.locator('#toasts .toast').count(), 1, 'no second message for the same failure');
    assert.equal(await starts('py.starts'), 1, 'a server never ready is not restarted');
    await page.click('#toasts .toast.error');
  });

  test('a missing server offers its installation once; installing runs in the run panel and starts it', async () => {
    await openFile(page, 'missing.php');
    await page.waitForSelector('#modal:not([hidden]) h3:text("fake-language-server no está instalado")');
    assert.match(await page.textContent('#modal .tv-dialog-message'), /No se encontró el servidor de lenguaje "fake-language-server" en Linux\.\n\n¿Instalarlo ahora con:\necho installing/);
    await page.click('#modal button:text("Ahora no")');
    assert.equal(await page.locator('#toasts .toast.error').count(), 0, 'the prompt is the one message');

    await runAction(page, 'Reiniciar servidores de lenguaje');
    await page.waitForFunction(() => document.querySelector('#sb-lsp')?.dataset.state === 'error');
    await page.waitForTimeout(1000);
    assert.equal(await page.isHidden('#modal'), true, 'not asked again in the same environment');

    await page.click('#sb-lsp');
    await page.waitForSelector('#qp-list .qp-item:has-text("Instalar servidor de php en el entorno actual")');
    await page.click('#qp-list .qp-item:has-text("Instalar servidor de php en el entorno actual")');
    await page.waitForFunction(() => (document.querySelector('#output')?.textContent ?? '').includes('installing the server'));
    await page.waitForFunction(() => document.querySelector('#sb-lsp')?.dataset.state === 'ready', null, { timeout: 30000 });
    assert.equal((await page.textContent('#sb-lsp')).trim(), 'fake-language-server');
  });

  test('an unanswered request times out, and one the editor drops is cancelled at the server', async () => {
    await openFile(page, 'slow.js');
    await page.waitForFunction(() => document.querySelector('#sb-lsp')?.dataset.state === 'ready', null, { timeout: 30000 });
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+End');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('End');
    await page.keyboard.press('Control+Space');
    await page.waitForTimeout(500);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+q');
    await page.waitForTimeout(9000);
    const log = await serverLog(page);
    assert.match(log, /cancelled \d+/);
    assert.match(log, /textDocument\/hover: timeout/);
  });

  test('a quick fix that is a server command: the server\'s edit lands in the editor and the server hears it was applied', async () => {
    await openFile(page, 'fix.rb');
    await page.waitForFunction(() => document.querySelector('#sb-lsp')?.dataset.state === 'ready', null, { timeout: 30000 });
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('Alt+Enter');
    await page.waitForSelector('.action-widget .monaco-list-row:has-text("Add the missing end")', { timeout: 10000 });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => /^def greet\nend\n?$/.test(document.querySelector('#editor .view-lines')?.innerText.replace(/\u00a0/g, ' ') ?? ''), null, { timeout: 10000 });
    await page.waitForSelector('#tabs .tab.active.dirty');
    assert.match(await serverLog(page), /applyEdit answered \{"applied":true\}/);
  });
});

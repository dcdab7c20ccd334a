// The run pane against the real back end and real bash: a file run whose messages link to the
// files they name, typed commands with their history, and Ctrl+C in the prompt.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

describe('run pane', { timeout: 120000 }, () => {
  let app;
  let browser;
  let page;
  let project;

  before(async () => {
    project = await tempDir('run');
    await writeFile(join(project, 'hello.go'), 'package main\n\nfunc main() {\n\tx\n}\n');
    await writeFile(join(project, 'lib.php'), '<?php\n\nboom();\n');
    await writeFile(join(project, 'fail.sh'),
      "echo 'hello.go:4:2: undefined: x'\nprintf '\\033[31mred\\033[0m\\n' >&2\necho \"PHP Fatal error: boom in $PWD/lib.php on line 3\"\nexit 2\n");
    const state = {
      folders: [project], activeFolder: project, folder: project, env: { kind: 'windows', distro: '' },
      openFiles: [join(project, 'fail.sh')], active: join(project, 'fail.sh'), recent: [project],
    };
    app = await startServe([], { 'state.json': JSON.stringify(state) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, project));

  const outputText = () => page.textContent('#output');

  test('a file run shows its output by stream, escapes removed, and its end with code and time', async () => {
    assert.equal(await page.isHidden('#panel'), true, 'the panel starts hidden');
    assert.equal(await page.isHidden('#term-new'), true, 'no terminal button without terminals');
    await page.click('#editor .view-lines');
    await page.keyboard.press('Shift+F10');
    await page.waitForSelector('#output .exit-err');
    const text = await outputText();
    assert.match(text, /hello\.go:4:2: undefined: x/);
    assert.match(text, /\nProceso terminado con código 2 \(\d+\.\d\d s\)\n$/);
    assert.ok(!text.includes('\x1b'), 'no escape sequence reaches the panel');
    assert.equal(await page.textContent('#output .stderr'), 'red\n');
    assert.equal(await page.textContent('#run-status'), '✗ código 2');
    assert.equal(await page.isDisabled('#tb-stop'), true);
  });

  test('a reference opens the file of the run folder at its line and column', async () => {
    await page.click('#output a.ref:text("hello.go:4:2")');
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent === 'hello.go');
    await page.waitForFunction(() => document.querySelector('#sb-pos')?.textContent === 'Ln 4, Col 2');
    // On a Linux host "/…" is the host's own absolute path.
    await page.click('#output a.ref:has-text("lib.php on line 3")');
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent === 'lib.php');
    await page.waitForFunction(() => document.querySelector('#sb-pos')?.textContent === 'Ln 3, Col 1');
  });

  test('typed commands run in the folder, accumulate, and come back with the arrow keys', async () => {
    await page.keyboard.press('Alt+F11');
    await page.waitForFunction(() => document.activeElement?.id === 'cmd-input');
    await page.keyboard.type('echo typed-$((40+2)) in $(basename "$PWD")');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => /typed-42 in talvoro-run-/.test(document.querySelector('#output')?.textContent ?? ''));
    assert.match(await outputText(), /hello\.go:4:2/, 'a typed command does not clear the output');
    assert.equal(await page.inputValue('#cmd-input'), '');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.inputValue('#cmd-input'), 'echo typed-$((40+2)) in $(basename "$PWD")');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.inputValue('#cmd-input'), '');
  });

  test('Ctrl+C in the empty prompt stops the run', async () => {
    await page.keyboard.type('sleep 30');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#tb-stop:not([disabled])');
    assert.equal(await page.textContent('#run-status'), '● ejecutando…');
    await page.keyboard.press('Control+c');
    await page.waitForFunction(() => (document.querySelector('#output')?.textContent ?? '').includes('■ Detenido'));
    await page.waitForSelector('#tb-stop[disabled]');
  });

  test('Alt+4 hides and shows the panel', async () => {
    await page.keyboard.press('Alt+4');
    await page.waitForSelector('#panel.collapsed', { state: 'attached' });
    await page.keyboard.press('Alt+4');
    await page.waitForSelector('#panel:not(.collapsed)');
  });
});

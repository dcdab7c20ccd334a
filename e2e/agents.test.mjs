// The agents column with a harmless program as the agent: the launcher, a session tab, the
// install button's run, and handing the current file and the selection to the agent.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

describe('agents column', { timeout: 120000 }, () => {
  let app;
  let browser;
  let page;
  let project;

  before(async () => {
    project = await tempDir('agents');
    await writeFile(join(project, 'hello.go'), 'package main\n\nfunc main() {}\n');
    const state = {
      folders: [project], activeFolder: project, folder: project, env: { kind: 'windows', distro: '' },
      openFiles: [join(project, 'hello.go')], active: join(project, 'hello.go'), recent: [project],
    };
    // cat shows what it is sent (the terminal echoes it) and waits for more.
    const settings = { agents: [{ name: 'eco', command: { windows: 'cat', wsl: 'cat' }, install: { windows: 'echo instalado-eco', wsl: 'true' } }] };
    app = await startServe([], { 'state.json': JSON.stringify(state), 'settings.json': JSON.stringify(settings) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, project));

  const screen = () => page.evaluate(() => [...document.querySelectorAll('#agent-body .term-host:not([hidden]) .xterm-rows > div')]
    .map((r) => r.textContent).join('\n'));
  const waitScreen = (text) => page.waitForFunction((t) => [...document.querySelectorAll('#agent-body .term-host:not([hidden]) .xterm-rows > div')]
    .map((r) => r.textContent).join('\n').includes(t), text, { timeout: 15000 }).catch(async (err) => {
    throw new Error(`${text} not on the screen: ${JSON.stringify(await screen())}`, { cause: err });
  });
  const action = async (title, { keepSelection = false } = {}) => {
    if (!keepSelection) await page.click('#editor .view-lines');
    await page.keyboard.press('Control+Shift+A');
    await page.keyboard.type(title);
    await page.waitForFunction((t) => document.querySelector('#qp-list .qp-item .qp-label')?.textContent === t, title);
    await page.keyboard.press('Enter');
  };

  test('with no agent running the agent commands say how to start one', async () => {
    await action('Agentes IA: mencionar archivo actual');
    await page.waitForSelector('#toasts :text("Inicia un agente primero (Alt+8).")');
  });

  test('Alt+8 shows the launcher; its install button runs in the run pane', async () => {
    await page.keyboard.press('Alt+8');
    await page.waitForSelector('#agents:not([hidden]) .agent-start:has-text("eco")');
    assert.equal(await page.textContent('#agent-launcher p.muted'), `Se abrirá en ${project}`);
    await page.click('.agent-install');
    await page.waitForSelector('#toasts :text("Instalando eco en Linux… (ver panel de ejecución)")');
    await page.waitForFunction(() => document.querySelector('#output')?.textContent.includes('instalado-eco'));
  });

  test('a started agent gets the current file and the selection', async () => {
    await page.click('.agent-start');
    await page.waitForSelector('.agent-tab.active');
    await page.waitForSelector('#agent-launcher', { state: 'detached' });
    await action('Agentes IA: mencionar archivo actual');
    await waitScreen('@hello.go');
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('Shift+ArrowDown');
    await page.keyboard.press('Shift+ArrowDown');
    await page.keyboard.press('Shift+End');
    await action('Agentes IA: enviar selección', { keepSelection: true });
    await waitScreen('En hello.go:1-3:');
    await waitScreen('func main() {}');
  });

  test('closing the last agent brings the launcher back', async () => {
    await page.click('.agent-tab.active .tab-x');
    await page.waitForSelector('#agent-launcher');
    assert.equal(await page.$$eval('.agent-tab', (t) => t.length), 0);
  });
});

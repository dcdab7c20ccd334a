// Integrated terminals against real bash in a real pseudo terminal: typing, output, tabs,
// resizing, and the end of the shell.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

describe('terminal panel', { timeout: 120000 }, () => {
  let app;
  let browser;
  let page;
  let project;
  const streams = []; // statuses of the terminals' output streams

  before(async () => {
    project = await tempDir('term');
    const state = { folders: [project], activeFolder: project, folder: project, env: { kind: 'windows', distro: '' }, recent: [project] };
    const settings = { integratedTerminal: { windows: 'bash --norc --noprofile', wsl: 'bash' } };
    app = await startServe([], { 'state.json': JSON.stringify(state), 'settings.json': JSON.stringify(settings) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
    page.on('response', (r) => {
      if (new URL(r.url()).pathname === '/term/stream') streams.push(r.status());
    });
  });
  after(() => endSuite(browser, app, project));

  const screen = () => page.evaluate(() => [...document.querySelectorAll('.term-host:not([hidden]) .xterm-rows > div')].map((r) => r.textContent).join('\n'));
  const waitScreen = (re) => page.waitForFunction((source) => new RegExp(source).test([...document.querySelectorAll('.term-host:not([hidden]) .xterm-rows > div')].map((r) => r.textContent).join('\n')), re.source, { timeout: 15000 });

  test('Alt+F12 opens a shell in the project folder; typed keys arrive in order', async () => {
    await page.keyboard.press('Alt+F12');
    await page.waitForSelector('.term-tab.active');
    await page.waitForFunction(() => document.activeElement?.closest('.xterm'));
    await page.keyboard.type('echo "$((6*7))-$(basename "$PWD")-abcdefghijklmnopqrstuvwxyz"\n', { delay: 5 });
    await waitScreen(/42-talvoro-term-\w+-abcdefghijklmnopqrstuvwxyz/);
    assert.match(await page.textContent('.term-tab.active'), /Linux · talvoro-term-/);
    // The output came as a streamed response, not as socket events.
    assert.deepEqual(streams, [200]);
  });

  test('the shell learns the panel\'s size and follows it', async () => {
    const cols = async () => {
      await page.keyboard.type('tput cols\n');
      await page.waitForTimeout(300);
      const lines = (await screen()).split('\n').map((l) => l.trim()).filter((l) => /^\d+$/.test(l));
      return Number(lines.at(-1));
    };
    const before = await cols();
    assert.ok(before > 20, `columns ${before}`);
    await page.setViewportSize({ width: 700, height: 700 });
    await page.waitForTimeout(300);
    const after = await cols();
    assert.ok(after < before, `columns ${before} then ${after}`);
  });

  test('a second terminal is a second tab; closing the active one brings the other back', async () => {
    await page.click('#term-new');
    await page.waitForFunction(() => document.querySelectorAll('.term-tab').length === 2);
    assert.equal(await page.$$eval('.term-tab.active', (t) => t.length), 1);
    await page.click('.term-tab.active .tab-x');
    await page.waitForFunction(() => document.querySelectorAll('.term-tab').length === 1);
    await page.waitForSelector('.term-tab.active');
    await page.click('.term-tab.active .tab-x');
    await page.waitForFunction(() => document.querySelectorAll('.term-tab').length === 0);
    await page.waitForSelector('#pane-run.active');
  });

  test('terminals past the streams a page keeps open still show their output', async () => {
    const before = streams.length;
    for (let i = 0; i < 6; i++) {
      await page.click('#term-new');
      await page.waitForFunction((n) => document.querySelectorAll('.term-tab').length === n, i + 1);
      await page.waitForFunction(() => document.activeElement?.closest('.xterm'));
    }
    await page.keyboard.type('echo sixth-$((3*2))\n');
    await waitScreen(/sixth-6\s*\n/);
    assert.equal(streams.length - before, 4);
    while (await page.$('.term-tab.active .tab-x')) await page.click('.term-tab.active .tab-x');
  });

  test('yes floods a terminal; Ctrl+C stops it at once and the page keeps answering', async () => {
    await page.click('#term-new');
    await page.waitForFunction(() => document.activeElement?.closest('.xterm'));
    await page.keyboard.type('yes flood-line\n');
    await waitScreen(/flood-line/);
    await page.waitForTimeout(1500);
    // A frame of the page while the flood goes on.
    const frameMs = await page.evaluate(() => new Promise((resolve) => {
      const t = performance.now();
      requestAnimationFrame(() => resolve(performance.now() - t));
    }));
    const t0 = Date.now();
    await page.keyboard.press('Control+c');
    await page.keyboard.type('echo stopped-$((1+1))\n');
    await waitScreen(/stopped-2\s*\n/);
    const stopMs = Date.now() - t0;
    console.log(`frame during the flood ${frameMs.toFixed(0)} ms, Ctrl+C to the next command's output ${stopMs} ms`);
    assert.ok(frameMs < 1000, `a frame took ${frameMs} ms`);
    assert.ok(stopMs < 1000, `Ctrl+C took ${stopMs} ms`);
    await page.click('.term-tab.active .tab-x');
  });

  test('after the page reloads during a flood, a new terminal streams its output again', async () => {
    await page.keyboard.press('Alt+F12');
    await page.waitForFunction(() => document.activeElement?.closest('.xterm'));
    await page.keyboard.type('yes reload-flood\n');
    await waitScreen(/reload-flood/);
    const before = streams.length;
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
    await page.keyboard.press('Alt+F12');
    await page.waitForFunction(() => document.activeElement?.closest('.xterm'));
    await page.keyboard.type('echo again-$((5+5))\n');
    await waitScreen(/again-10\s*\n/);
    assert.deepEqual(streams.slice(before), [200]);
    await page.click('.term-tab.active .tab-x');
  });

  test('a shell that exits keeps its tab, struck through, with its code in grey', async () => {
    await page.keyboard.press('Alt+F12');
    await page.waitForSelector('.term-tab.active');
    await page.waitForFunction(() => document.activeElement?.closest('.xterm'));
    // A burst right before the end: every byte of it shows, and the end after it.
    await page.keyboard.type('head -c 3000000 /dev/zero | tr "\\0" z; echo; echo last-$((2+2)); exit 3\n');
    await waitScreen(/\[proceso terminado con código 3\]/);
    assert.match(await screen(), /z+\s*\nlast-4\s*\n(exit\s*\n)?\s*\[proceso terminado con código 3\]/);
    await page.waitForSelector('.term-tab.exited');
  });
});

// The editor features answered by real language servers: typescript-language-server,
// intelephense and bash-language-server (pinned under tools/lsp).
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

const tools = new URL('../tools/lsp/node_modules/.bin/', import.meta.url).pathname;

const FILES = {
  'lib.ts': "export function greet(name: string): string {\n  return 'hi ' + name;\n}\n",
  'other.ts': "import { greet } from './lib';\nexport const other = greet('b');\n",
  'main.ts': [
    "import { greet } from './lib';",
    'export function twice(n: number): number {',
    '  return n * 2;',
    '}',
    'export interface Shape {',
    '  area(): number;',
    '}',
    'export class Square implements Shape {',
    '  area(): number { return 4; }',
    '}',
    "export const label = greet('a');",
    'export const result = twice(2);',
    '',
  ].join('\n'),
  'unsorted.ts': "import { twice } from './main';\nimport { greet } from './lib';\nexport const x = greet(String(twice(1)));\n",
  'ugly.ts': 'export const  y={a:1,b:2}\n',
  'bad.ts': "export const n: number = 'text';\n",
  'lib.php': '<?php\n\nfunction greet(string $name): string\n{\n    return "hi " . $name;\n}\n',
  'main.php': "<?php\n\nrequire 'lib.php';\n\necho greet('a');\n",
  'run.sh': '#!/bin/bash\nmyfunc() {\n  echo "in myfunc"\n}\nmyfunc\n',
};

const row = (page, name) => page.locator('#tree .row', { has: page.locator('.row-name', { hasText: new RegExp(`^${name.replace('.', '\\.')}$`) }) });
const activeTab = (page) => page.textContent('#tabs .tab.active .tab-name');

async function openFile(page, name) {
  await row(page, name).click();
  await page.waitForFunction((n) => document.querySelector('#tabs .tab.active .tab-name')?.textContent === n, name);
  await page.waitForFunction(() => document.querySelector('#sb-lsp')?.dataset.state === 'ready', null, { timeout: 90000 });
}

// Puts the cursor on a line (1-based) after the first occurrence of `before` on it.
async function cursorAfter(page, line, before) {
  await page.click('#editor .view-lines');
  await page.keyboard.press('Control+Home');
  for (let i = 1; i < line; i++) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Home');
  await page.keyboard.press('Home');
  for (let i = 0; i < before.length; i++) await page.keyboard.press('ArrowRight');
}

// Waits until the element's text matches; a time-out names the case and shows the text.
async function waitForText(page, selector, re, what, timeout = 30000) {
  try {
    await page.waitForFunction(([sel, source]) => new RegExp(source).test(document.querySelector(sel)?.textContent ?? ''), [selector, re.source], { timeout });
  } catch {
    throw new Error(`${what}: ${re} not in ${JSON.stringify(await page.$eval(selector, (e) => e.textContent).catch(() => null))}`);
  }
}

// A server that is still indexing the folder answers nothing: the action is tried again.
async function untilIndexed(act, check, tries = 12) {
  for (let i = 1; ; i++) {
    await act();
    try {
      return await check();
    } catch (err) {
      if (i === tries) throw err;
    }
  }
}

const widgetText = (page, selector) => page.$eval(selector, (e) => e.textContent.replace(/\u00a0/g, ' '));

describe('editor features from language servers', { timeout: 400000 }, () => {
  let app;
  let browser;
  let page;
  let project;

  before(async () => {
    project = await tempDir('lspf');
    for (const [name, text] of Object.entries(FILES)) await writeFile(join(project, name), text);
    await writeFile(join(project, 'tsconfig.json'), '{"compilerOptions": {"strict": true, "target": "es2020", "module": "commonjs"}}\n');
    const settings = {
      editor: {},
      lspEnabled: true,
      languages: {
        typescript: { lsp: { windows: `${tools}typescript-language-server --stdio` } },
        php: { lsp: { windows: `${tools}intelephense --stdio` } },
        shell: { lsp: { windows: `${tools}bash-language-server start` } },
      },
    };
    // main.ts comes back open from the last session: the editor's own TypeScript is set up
    // before the server is ready, as it is for a user reopening the program.
    const main = join(project, 'main.ts');
    const state = { folders: [project], activeFolder: project, folder: project, env: { kind: 'windows', distro: '' }, openFiles: [main], active: main, recent: [project] };
    app = await startServe([], { 'state.json': JSON.stringify(state), 'settings.json': JSON.stringify(settings) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, project));

  test('hover shows the server\'s documentation, for each server', async () => {
    const cases = [
      ['main.ts', 12, 'export const result = tw', /function twice\(n: number\): number/],
      ['main.php', 5, 'echo gre', /function greet\(string \$name\): string/],
      ['run.sh', 5, 'my', /myfunc/],
    ];
    for (const [file, line, before, expected] of cases) {
      await openFile(page, file);
      await cursorAfter(page, line, before);
      await untilIndexed(() => page.keyboard.press('Control+q'),
        () => waitForText(page, '.monaco-hover:not(.hidden)', expected, `hover in ${file}`, 5000));
      await page.keyboard.press('Escape');
    }
  });

  test('go to definition opens a file that is not open at the name, for each server', async () => {
    const cases = [
      ['main.ts', 11, "export const label = gre", 'lib.ts', /^Ln 1, Col 22 \(5 sel\.\)$/],
      ['main.php', 5, 'echo gre', 'lib.php', /^Ln 3, Col 15 \(5 sel\.\)$/],
      // Within the file the editor only moves the cursor.
      ['run.sh', 5, 'my', 'run.sh', /^Ln 2, Col 1$/],
    ];
    for (const [file, line, before, target, position] of cases) {
      await openFile(page, file);
      await cursorAfter(page, line, before);
      await untilIndexed(() => page.keyboard.press('Control+b'),
        () => waitForText(page, '#tabs .tab.active .tab-name', new RegExp(`^${target.replace('.', '\\.')}$`), `definition from ${file}`, 5000));
      await waitForText(page, '#sb-pos', position, `definition from ${file}`, 10000);
    }
  });

  test('completion lists the server\'s items and resolves the focused one\'s details; signature help follows "("', async () => {
    await openFile(page, 'main.ts');
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+End');
    // A number the editor's own TypeScript knows as well: its items must not show beside the server's.
    await page.keyboard.type('result.toFix');
    await page.waitForSelector('.suggest-widget.visible .monaco-list-row:has-text("toFixed")', { timeout: 30000 });
    await page.waitForFunction(() => /Number\.toFixed\(fractionDigits\?: number\): string/.test(document.querySelector('.suggest-details')?.textContent ?? '')
      || /Number\.toFixed/.test(document.querySelector('.suggest-widget .monaco-list-row.focused')?.textContent ?? ''), null, { timeout: 30000 });
    await page.waitForTimeout(1000);
    const labels = await page.$$eval('.suggest-widget .monaco-list-row', (els) => els.map((e) => e.getAttribute('aria-label')));
    assert.equal(labels.filter((l) => /^toFixed\b/.test(l)).length, 1, `the server's item only, not the editor's own as well: ${labels}`);
    await page.keyboard.press('Enter');
    await page.keyboard.type(';\ntwice(');
    await page.waitForSelector('.parameter-hints-widget.visible', { timeout: 30000 });
    assert.match(await widgetText(page, '.parameter-hints-widget'), /twice\(n: number\): number/);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
  });

  test('references list files that are not open; implementation finds the class', async () => {
    await openFile(page, 'lib.ts');
    await cursorAfter(page, 1, 'export function gr');
    await page.keyboard.press('Alt+F7');
    await page.waitForFunction(() => {
      const text = document.querySelector('.reference-zone-widget')?.textContent ?? '';
      return /other\.ts/.test(text) && /main\.ts/.test(text);
    }, null, { timeout: 30000 });
    await page.keyboard.press('Escape');
    await openFile(page, 'main.ts');
    await cursorAfter(page, 5, 'export interface Sha');
    await page.keyboard.press('Control+Alt+b');
    await page.waitForFunction(() => /^Ln 8, Col/.test(document.querySelector('#sb-pos')?.textContent ?? ''), null, { timeout: 30000 });
  });

  test('the outline lists the document\'s symbols', async () => {
    await openFile(page, 'main.ts');
    await page.keyboard.press('Control+Shift+O');
    await page.waitForSelector('.quick-input-widget .monaco-list-row:has-text("twice")', { timeout: 30000 });
    const labels = await page.$$eval('.quick-input-widget .monaco-list-row .label-name', (els) => els.map((e) => e.textContent));
    for (const name of ['twice', 'Shape', 'Square']) assert.ok(labels.some((l) => l.includes(name)), `${name} in ${labels}`);
    await page.keyboard.press('Escape');
  });

  test('formatting and organising imports edit the document through the server', async () => {
    await openFile(page, 'ugly.ts');
    await untilIndexed(() => page.keyboard.press('Control+Alt+l'),
      () => waitForText(page, '#editor .view-lines', /^export\u00a0const\u00a0y\u00a0=\u00a0\{\u00a0a:\u00a01,\u00a0b:\u00a02\u00a0\}/, 'formatting', 5000));

    // Organising imports is a server command whose edit comes back as a request of the server.
    await openFile(page, 'unsorted.ts');
    await page.click('#editor .view-lines');
    await untilIndexed(() => page.keyboard.press('Shift+Alt+o'), () => page.waitForSelector('#tabs .tab.active.dirty', { timeout: 5000 }));
    await page.keyboard.press('Control+s');
    await page.waitForFunction(() => !document.querySelector('#tabs .tab.active')?.classList.contains('dirty'));
    assert.match(await readFile(join(project, 'unsorted.ts'), 'utf8'), /^import \{ greet \} from '\.\/lib';\nimport \{ twice \} from '\.\/main';/);
  });

  test('while the TypeScript server is ready the editor\'s own checking is off, and it returns when the server stops', async () => {
    // The hover on an error lists each marker there: the server's only, or the editor's own.
    const markersAtError = async () => {
      await cursorAfter(page, 1, 'export const ');
      await page.keyboard.press('Control+q');
      await page.waitForSelector('.monaco-hover:not(.hidden) .marker', { timeout: 30000 });
      await page.waitForTimeout(1000);
      const texts = await page.$$eval('.monaco-hover:not(.hidden) .marker', (els) => els.map((e) => e.textContent));
      await page.keyboard.press('Escape');
      return texts;
    };
    await openFile(page, 'bad.ts');
    await page.waitForSelector('#sb-problems:not([hidden])', { timeout: 30000 });
    await page.waitForTimeout(2000);
    const served = await markersAtError();
    assert.equal(served.length, 1, `the server's error only, not the editor's as well: ${served}`);
    await writeFile(join(app.configDir, 'settings.json'), JSON.stringify({ editor: {}, lspEnabled: false }));
    // Saving the settings' tab applies them.
    await page.keyboard.press('Control+Alt+s');
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent === 'settings.json');
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+s');
    await page.waitForFunction(() => document.querySelector('#sb-lsp')?.hidden, null, { timeout: 30000 });
    await page.click('#tabs .tab:has-text("bad.ts")');
    await page.waitForFunction(() => document.querySelectorAll('#editor .squiggly-error').length === 1, null, { timeout: 30000 });
    assert.equal(await page.isHidden('#sb-problems'), true, 'the server\'s diagnostics went with it');
    const own = await markersAtError();
    assert.equal(own.length, 1, `the editor's own error is back: ${own}`);
  });
});

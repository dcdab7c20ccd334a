// Diffs, history and the change gutter against a real repository with a rename in its history.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

const git = (cwd, ...args) => execFileSync('git', args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim();
const lines = (n, f = (i) => `line ${i}`) => Array.from({ length: n }, (_, i) => f(i + 1)).join('\n');

async function until(what, check, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    try {
      return await check();
    } catch (err) {
      if (Date.now() > end) throw new Error(`${what}: ${err.message}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

const sideText = (page, side) => page.evaluate((s) =>
  document.querySelector(`#diff-view .editor.${s} .view-lines`)?.textContent.replace(/\u00a0/g, ' '), side);
const activeLine = (page) => page.textContent('#diff-view .editor.modified .line-numbers.active-line-number');

// Line number -> mark classes, read from the editor's margin as drawn.
const gutter = (page) => page.evaluate(() => {
  const marks = {};
  for (const line of document.querySelectorAll('#editor .margin-view-overlays > div')) {
    const found = [...line.querySelectorAll('[class*="tv-git-"]')].map((e) => [...e.classList].filter((c) => c.startsWith('tv-git-')).join(' '));
    if (found.length) marks[line.querySelector('.line-numbers').textContent.trim()] = found.join(',');
  }
  return marks;
});

async function pick(page, label) {
  await page.waitForSelector('#overlay:not([hidden]) #qp-list .qp-item');
  await page.locator('#qp-list .qp-item', { has: page.locator('.qp-label', { hasText: new RegExp(`^${label}$`) }) }).click();
}

async function gitMenu(page, label) {
  await page.keyboard.press('Alt+Backquote');
  await pick(page, label);
}

async function openFile(page, name) {
  await page.keyboard.press('Control+Shift+N');
  await page.waitForSelector('#overlay:not([hidden])');
  await page.fill('#qp-input', name);
  await until('file found', async () => assert.equal(await page.textContent('#qp-list .qp-item .qp-label'), name));
  await page.keyboard.press('Enter');
  await until('file open', async () => assert.equal(await page.textContent('#tabs .tab.active .tab-name'), name));
}

describe('diffs, history and the change gutter', { timeout: 240000 }, () => {
  let app;
  let browser;
  let page;
  let work;

  before(async () => {
    work = await tempDir('diff');
    git(work, 'init', '-q', '-b', 'main');
    git(work, 'config', 'user.name', 'Tester');
    git(work, 'config', 'user.email', 'tester@example.com');
    await writeFile(join(work, 'old.txt'), 'o1\no2\no3\n');
    await writeFile(join(work, 'other.txt'), 'x\n');
    git(work, 'add', '-A');
    git(work, 'commit', '-q', '-m', 'first');
    await mkdir(join(work, 'moved'));
    git(work, 'mv', 'old.txt', 'moved/new.txt');
    await writeFile(join(work, 'other.txt'), 'y\n');
    git(work, 'commit', '-q', '-am', 'move');
    await writeFile(join(work, 'moved', 'new.txt'), 'o1\no2 edited\no3\n');
    await writeFile(join(work, 'g.txt'), lines(5, (i) => `l${i}`));
    await writeFile(join(work, 'f7.txt'), `${lines(20)}\n`);
    await writeFile(join(work, 'big.txt'), lines(30001));
    git(work, 'add', '-A');
    git(work, 'commit', '-q', '-m', 'edit');

    await writeFile(join(work, 'f7.txt'), `${lines(20, (i) => (i === 2 || i === 15 ? `changed ${i}` : `line ${i}`))}\n`);
    await writeFile(join(work, 'big.txt'), `changed\n${lines(30000, (i) => `line ${i + 1}`)}`);
    await writeFile(join(work, 'staged.txt'), 'staged one\nstaged two\n');
    git(work, 'add', 'staged.txt');
    const state = { folders: [work], activeFolder: work, folder: work, env: { kind: 'windows', distro: '' } };
    app = await startServe([], { 'state.json': JSON.stringify(state) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
    // Wide enough that the diff editor keeps two sides.
    await page.setViewportSize({ width: 1600, height: 900 });
  });
  after(() => endSuite(browser, app, work));

  test('a listed change opens its diff; F7 and Shift+F7 walk the changes; Escape closes it', async () => {
    await openFile(page, 'other.txt');
    await page.keyboard.press('Alt+0');
    await page.click('#git-lists .git-row[data-kind="index"][data-rel="staged.txt"]');
    await page.waitForSelector('#diff-view:not([hidden])');
    assert.equal(await page.textContent('#diff-view .diff-labels'), 'HEAD ↔ Índice');
    assert.equal(await page.textContent('#diff-view .diff-detail'), 'Preparado');
    await until('sides', async () => {
      assert.equal(await sideText(page, 'original'), '');
      assert.equal(await sideText(page, 'modified'), 'staged onestaged two');
    });
    assert.equal(await page.locator('#diff-view button[title="Quitar del commit"]').count(), 1);

    await page.click('#git-lists .git-row[data-kind="work"][data-rel="f7.txt"]');
    await until('first change', async () => assert.equal(await activeLine(page), '2'));
    assert.equal(await page.textContent('#diff-view .diff-labels'), 'Índice ↔ Disco');
    await page.keyboard.press('F7');
    await until('next change', async () => assert.equal(await activeLine(page), '15'));
    await page.keyboard.press('Shift+F7');
    await until('previous change', async () => assert.equal(await activeLine(page), '2'));
    await page.keyboard.press('Escape');
    await page.waitForSelector('#diff-view', { state: 'hidden' });
    assert.equal(await page.evaluate(() => document.activeElement?.closest('#editor') !== null), true);
  });

  test('the inline or side-by-side choice survives a reload', async () => {
    const sideBySide = () => page.evaluate(() => document.querySelector('#diff-view .editor.original')?.getBoundingClientRect().width > 200);
    await page.click('#git-lists .git-row[data-kind="work"][data-rel="f7.txt"]');
    await page.waitForSelector('#diff-view:not([hidden])');
    await until('side by side', async () => assert.equal(await sideBySide(), true));
    await page.click('#diff-layout');
    await until('inline', async () => assert.equal(await sideBySide(), false));
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    await page.keyboard.press('Alt+0');
    await page.click('#git-lists .git-row[data-kind="work"][data-rel="f7.txt"]');
    await page.waitForSelector('#diff-view:not([hidden])');
    await until('still inline', async () => assert.equal(await sideBySide(), false));
    await page.click('#diff-layout');
    await until('side by side again', async () => assert.equal(await sideBySide(), true));
    await page.keyboard.press('Escape');
  });

  test('compare with HEAD shows the unsaved text', async () => {
    await openFile(page, 'g.txt');
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('X');
    await gitMenu(page, 'Diferencias del archivo actual');
    await page.waitForSelector('#diff-view:not([hidden])');
    assert.equal(await page.textContent('#diff-view .diff-labels'), 'HEAD ↔ Editor');
    await until('sides', async () => {
      assert.equal(await sideText(page, 'original'), 'l1l2l3l4l5');
      assert.equal(await sideText(page, 'modified'), 'Xl1l2l3l4l5');
    });
    await page.keyboard.press('Escape');
  });

  test('the gutter marks exactly the lines changed, typed and deleted, and nothing past 30000 lines', async () => {
    await until('changed line', async () => assert.deepEqual(await gutter(page), { 1: 'tv-git-mod' }));
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('new');
    await until('added line', async () => assert.deepEqual(await gutter(page), { 1: 'tv-git-mod', 3: 'tv-git-add' }));
    await page.keyboard.press('Control+End');
    await page.keyboard.press('Shift+Home');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await until('last line deleted', async () =>
      assert.deepEqual(await gutter(page), { 1: 'tv-git-mod', 3: 'tv-git-add', 5: 'tv-git-del tv-git-del-end' }));

    await openFile(page, 'f7.txt');
    await until('changes on disk', async () => assert.deepEqual(await gutter(page), { 2: 'tv-git-mod', 15: 'tv-git-mod' }));
    await openFile(page, 'big.txt');
    await page.waitForTimeout(1000);
    assert.deepEqual(await gutter(page), {});
  });

  test('the history of a moved file follows the rename and opens each commit under its name then', async () => {
    await openFile(page, 'new.txt');
    await gitMenu(page, 'Historial del archivo actual');
    await page.waitForSelector('#overlay:not([hidden]) #qp-list .qp-item');
    assert.equal(await page.getAttribute('#qp-input', 'placeholder'), 'Historial de new.txt');
    assert.deepEqual(await page.$$eval('#qp-list .qp-label', (els) => els.map((e) => e.textContent)), ['edit', 'move', 'first']);
    await pick(page, 'move');
    await page.waitForSelector('#diff-view:not([hidden])');
    const short = git(work, 'rev-parse', '--short', 'HEAD~1');
    assert.equal(await page.textContent('#diff-view .diff-labels'), `${short}^ ↔ ${short}`);
    assert.equal(await page.textContent('#diff-view .diff-title'), 'new.txt');
    await until('rename sides', async () => {
      assert.equal(await sideText(page, 'original'), 'o1o2o3');
      assert.equal(await sideText(page, 'modified'), 'o1o2o3');
    });

    // Before the move the file had its old name, among other files of that commit.
    await page.keyboard.press('Escape');
    await gitMenu(page, 'Historial del archivo actual');
    await pick(page, 'first');
    await page.waitForSelector('#overlay:not([hidden]) #qp-list .qp-item');
    assert.deepEqual(await page.$$eval('#qp-list .qp-item', (els) => els.map((e) => `${e.querySelector('.qp-label').textContent} | ${e.querySelector('.qp-detail').textContent}`)),
      ['old.txt | Añadido · old.txt', 'other.txt | Añadido · other.txt']);
    await pick(page, 'old.txt');
    await until('first sides', async () => {
      assert.equal(await sideText(page, 'original'), '');
      assert.equal(await sideText(page, 'modified'), 'o1o2o3');
    });
    await page.keyboard.press('Escape');
  });
});

// The version-control view against real repositories: a working clone of a local bare remote,
// a second clone that pushes behind its back, and a folder that is no repository yet.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

const git = (cwd, ...args) => execFileSync('git', args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim();

async function clone(remote, into) {
  git(into, 'clone', '-q', remote, '.');
  git(into, 'config', 'user.name', 'Tester');
  git(into, 'config', 'user.email', 'tester@example.com');
}

// The view's lists as "Group count" -> ["name CODE", ...], in screen order.
const groups = (page) => page.evaluate(() => {
  const out = {};
  let current = null;
  for (const node of document.querySelectorAll('#git-lists .git-section, #git-lists .git-row')) {
    if (node.classList.contains('git-section')) {
      current = `${node.querySelector('.git-section-name').textContent} ${node.querySelector('.git-count').textContent}`;
      out[current] = [];
    } else if (current && node.classList.contains('git-row')) {
      out[current].push(`${node.querySelector('.row-name').textContent} ${node.querySelector('.git-code').textContent}`);
    }
  }
  return out;
});

async function until(what, check, ms = 15000) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    try {
      return await check();
    } catch (err) {
      last = err;
    }
    if (Date.now() > end) throw new Error(`${what}: ${last?.message}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const expectGroups = (page, expected) => until('groups', async () => assert.deepEqual(await groups(page), expected));
const row = (page, kind, rel) => page.locator(`#git-lists .git-row[data-kind="${kind}"][data-rel="${rel}"]`);

async function rowAction(page, kind, rel, title) {
  const r = row(page, kind, rel);
  await r.hover();
  await r.locator(`button[title="${title}"]`).click();
}

async function answer(page, title, message, button) {
  await page.waitForSelector('#modal:not([hidden]) h3');
  assert.equal(await page.textContent('#modal h3'), title);
  if (message !== null) assert.equal(await page.textContent('#modal .tv-dialog-message'), message);
  await page.click(`#modal button:text-is("${button}")`);
}

const editorText = (page) => page.evaluate(() => document.querySelector('#editor .view-lines')?.textContent.replace(/\u00a0/g, ' '));

// The user coming back to the window after working in a shell.
const returnToWindow = (page) => page.evaluate(() => window.dispatchEvent(new Event('focus')));

describe('version-control view', { timeout: 240000 }, () => {
  let app;
  let browser;
  let page;
  let remoteDir;
  let work;
  let other;

  before(async () => {
    remoteDir = await tempDir('origin');
    work = await tempDir('work');
    other = await tempDir('other');
    git(remoteDir, 'init', '-q', '--bare', '-b', 'main');
    await clone(remoteDir, work);
    await mkdir(join(work, 'lib'));
    for (const name of ['a.txt', 'b.txt', 'c.txt', 'lib/d.txt']) await writeFile(join(work, name), `${name} one\ntwo\nthree\n`);
    git(work, 'add', '-A');
    git(work, 'commit', '-q', '-m', 'first');
    git(work, 'push', '-q', '-u', 'origin', 'main');
    await clone(remoteDir, other);

    await writeFile(join(work, 'a.txt'), 'a.txt changed\ntwo\nthree\n');
    await writeFile(join(work, 'b.txt'), 'b.txt staged\ntwo\nthree\n');
    git(work, 'add', 'b.txt');
    await writeFile(join(work, 'b.txt'), 'b.txt staged\nand changed\nthree\n');
    await writeFile(join(work, 'n.txt'), 'new and staged\n');
    git(work, 'add', 'n.txt');
    await rm(join(work, 'c.txt'));
    await writeFile(join(work, 'u.txt'), 'untracked\n');
    await writeFile(join(work, 'lib', 'd.txt'), 'lib/d.txt changed\n');
    const state = {
      folders: [work], activeFolder: work, folder: work, env: { kind: 'windows', distro: '' },
      openFiles: [join(work, 'a.txt')], active: join(work, 'a.txt'),
    };
    app = await startServe([], { 'state.json': JSON.stringify(state) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, remoteDir, work, other));

  test('every group with its letters and counts, and the branch and colours around the workbench', async () => {
    await page.keyboard.press('Alt+0');
    await page.waitForSelector('#view-git.active');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'git-msg');
    await expectGroups(page, {
      'Preparados 2': ['b.txt M', 'n.txt A'],
      'Cambios 5': ['a.txt M', 'b.txt M', 'c.txt D', 'd.txt M', 'u.txt U'],
    });
    assert.equal(await row(page, 'work', 'u.txt').getAttribute('title'), 'u.txt · Sin seguimiento');
    assert.equal(await row(page, 'work', 'lib/d.txt').locator('.git-folder').textContent(), 'lib');
    assert.equal(await page.textContent('#git-badge'), '6');
    assert.equal(await page.textContent('.git-branch'), 'mainorigin/main');
    assert.equal(await page.textContent('#tb-branch .tb-name'), 'main');
    assert.equal(await page.getAttribute('#tb-branch', 'title'), 'Rama main → origin/main');
    assert.match(await page.textContent('#sb-git'), /^main ●$/);

    // The explorer and the tabs colour what changed, folders holding changes included.
    await page.click('.act[data-view="explorer"]');
    const treeClass = (name) => page.locator('#tree .row', { has: page.locator('.row-name', { hasText: new RegExp(`^${name}$`) }) }).getAttribute('class');
    assert.match(await treeClass('a\\.txt'), /\bgit-mod\b/);
    assert.match(await treeClass('u\\.txt'), /\bgit-new\b/);
    assert.match(await treeClass('n\\.txt'), /\bgit-add\b/);
    assert.match(await treeClass('lib'), /\bgit-dir\b/);
    assert.match(await page.getAttribute('#tabs .tab.active', 'class'), /\bgit-mod\b/);
  });

  test('stage, unstage and discard, each from its row, the discard after its question', async () => {
    await page.keyboard.press('Alt+0');
    // The active file's own changes, from its key.
    await page.keyboard.press('Control+Alt+Z');
    await answer(page, 'Descartar cambios', 'Se perderán los cambios de a.txt.', 'Cancelar');
    assert.equal(await readFile(join(work, 'a.txt'), 'utf8'), 'a.txt changed\ntwo\nthree\n');
    await rowAction(page, 'work', 'a.txt', 'Preparar');
    await expectGroups(page, {
      'Preparados 3': ['a.txt M', 'b.txt M', 'n.txt A'],
      'Cambios 4': ['b.txt M', 'c.txt D', 'd.txt M', 'u.txt U'],
    });
    await rowAction(page, 'index', 'a.txt', 'Quitar del commit');
    await expectGroups(page, {
      'Preparados 2': ['b.txt M', 'n.txt A'],
      'Cambios 5': ['a.txt M', 'b.txt M', 'c.txt D', 'd.txt M', 'u.txt U'],
    });

    const question = 'Se perderán los cambios de u.txt.\nEl archivo es nuevo y se eliminará.';
    await rowAction(page, 'work', 'u.txt', 'Descartar cambios');
    await answer(page, 'Descartar cambios', question, 'Cancelar');
    assert.ok(existsSync(join(work, 'u.txt')));
    await rowAction(page, 'work', 'u.txt', 'Descartar cambios');
    await answer(page, 'Descartar cambios', question, 'Descartar');
    await expectGroups(page, {
      'Preparados 2': ['b.txt M', 'n.txt A'],
      'Cambios 4': ['a.txt M', 'b.txt M', 'c.txt D', 'd.txt M'],
    });
    assert.ok(!existsSync(join(work, 'u.txt')));

    // The whole group at once: a deleted file comes back, edits are gone, staged ones of the
    // same files too.
    await page.hover('.git-section[data-group="changes"]');
    await page.click('.git-section[data-group="changes"] button[title="Descartar todos los cambios"]');
    await answer(page, 'Descartar cambios', 'Se perderán los cambios de 4 archivos.', 'Descartar');
    await expectGroups(page, { 'Preparados 1': ['n.txt A'] });
    assert.equal(await readFile(join(work, 'b.txt'), 'utf8'), 'b.txt one\ntwo\nthree\n');
    assert.equal(await readFile(join(work, 'c.txt'), 'utf8'), 'c.txt one\ntwo\nthree\n');
    // The open document follows the file on disk.
    await until('editor reloaded', async () =>
      assert.match(await editorText(page), /^a\.txt one/));
  });

  test('committing with nothing staged offers to stage every change; cancelling leaves the repository alone', async () => {
    await writeFile(join(work, 'b.txt'), 'b.txt second\n');
    await returnToWindow(page);
    await expectGroups(page, { 'Preparados 1': ['n.txt A'], 'Cambios 1': ['b.txt M'] });
    await page.hover('.git-section[data-group="staged"]');
    await page.click('.git-section[data-group="staged"] button[title="Quitar todos del commit"]');
    await expectGroups(page, { 'Cambios 2': ['b.txt M', 'n.txt U'] });
    const head = git(work, 'rev-parse', 'HEAD');

    await page.click('#git-commit-btn');
    await until('asks for a message', async () => assert.match(await page.textContent('#toasts'), /Escribe el mensaje del commit\./));

    await page.fill('#git-msg', '  second commit  ');
    await page.press('#git-msg', 'Control+Enter');
    const offer = 'No hay cambios preparados. ¿Preparar los 2 cambios y hacer commit?';
    await answer(page, 'Nada preparado', offer, 'Cancelar');
    assert.equal(git(work, 'rev-parse', 'HEAD'), head);
    assert.equal(git(work, 'diff', '--cached', '--name-only'), '');
    assert.equal(await page.inputValue('#git-msg'), '  second commit  ');

    await page.press('#git-msg', 'Control+Enter');
    await answer(page, 'Nada preparado', offer, 'Preparar todo y commit');
    await expectGroups(page, {});
    assert.equal(await page.textContent('#git-lists'), 'Sin cambios.');
    assert.equal(git(work, 'log', '-1', '--format=%s'), 'second commit');
    assert.equal(git(work, 'show', '--name-only', '--format=', 'HEAD'), 'b.txt\nn.txt');
    assert.equal(await page.inputValue('#git-msg'), '');
    await until('ahead by one', async () => assert.equal(await page.textContent('.git-ahead'), '↑1'));
    assert.equal(await page.isHidden('#git-badge'), true);

    // Amend with an empty box keeps the last subject and adds the staged file.
    await writeFile(join(work, 'a.txt'), 'a.txt amended\n');
    git(work, 'add', 'a.txt');
    await returnToWindow(page);
    await expectGroups(page, { 'Preparados 1': ['a.txt M'] });
    await page.check('#git-amend');
    await page.click('#git-commit-btn');
    await expectGroups(page, {});
    assert.equal(git(work, 'log', '-1', '--format=%s'), 'second commit');
    assert.equal(git(work, 'rev-list', '--count', 'HEAD'), '2');
    assert.equal(await page.isChecked('#git-amend'), false);
  });

  test('push with an upstream goes straight out; a new branch asks to be published first', async () => {
    await page.keyboard.press('Control+Shift+K');
    await until('pushed', async () => assert.equal(git(remoteDir, 'rev-parse', 'main'), git(work, 'rev-parse', 'HEAD')));
    await until('no longer ahead', async () => assert.equal(await page.locator('.git-ahead').count(), 0));
    assert.equal(await page.isVisible('#pane-run.active'), true);

    await page.click('#sb-git');
    await page.waitForSelector('#overlay:not([hidden]) #qp-list .qp-item');
    assert.equal(await page.getAttribute('#qp-input', 'placeholder'), 'Rama actual: main · escribe para filtrar o crear');
    await page.fill('#qp-input', 'feature/x');
    await until('creation offered first', async () =>
      assert.equal(await page.textContent('#qp-list .qp-item .qp-label'), 'Nueva rama "feature/x"'));
    await page.keyboard.press('Enter');
    await until('on the new branch', async () => assert.equal(await page.textContent('#tb-branch .tb-name'), 'feature/x'));
    assert.equal(await page.textContent('.git-upstream'), 'sin upstream');

    await page.click('#view-git button[data-cmd="git.push"]');
    await answer(page, 'Push', 'La rama feature/x no tiene upstream. ¿Publicarla en origin?', 'Publicar');
    await until('published', async () => assert.equal(await page.textContent('.git-upstream'), 'origin/feature/x'), 20000);
    assert.equal(git(remoteDir, 'rev-parse', 'feature/x'), git(work, 'rev-parse', 'HEAD'));
    assert.match(await page.textContent('#output'), /git push -u origin HEAD/);
  });

  test('a pull brings the view and the open unchanged document up to date by itself', async () => {
    await page.click('#tb-branch');
    await page.waitForSelector('#overlay:not([hidden]) #qp-list .qp-item');
    await page.fill('#qp-input', 'main');
    await until('main listed', async () => assert.ok((await page.$$eval('#qp-list .qp-label', (els) => els.map((e) => e.textContent))).includes('main')));
    await page.locator('#qp-list .qp-item', { has: page.locator('.qp-label', { hasText: /^main$/ }) }).click();
    await until('back on main', async () => assert.equal(await page.textContent('#tb-branch .tb-name'), 'main'));

    git(other, 'pull', '-q');
    await writeFile(join(other, 'a.txt'), 'a.txt from elsewhere\n');
    git(other, 'commit', '-q', '-am', 'elsewhere');
    git(other, 'push', '-q');

    await page.keyboard.press('Control+T');
    // A pull that does not land says why in the run pane: the failure carries it.
    await until('pulled', async () => assert.equal(git(work, 'rev-parse', 'HEAD'), git(other, 'rev-parse', 'HEAD'),
      `run pane: ${(await page.textContent('#output')).slice(-600)}`), 20000);
    await until('editor follows', async () =>
      assert.equal(await editorText(page), 'a.txt from elsewhere'));
    await until('view follows', async () => assert.equal(await page.textContent('.git-branch'), 'mainorigin/main'));
  });

  test('a merge conflict is listed apart and marking it resolved stages it', async () => {
    git(work, 'switch', '-q', '-c', 'side', 'HEAD~1');
    await writeFile(join(work, 'a.txt'), 'a.txt on the side\n');
    git(work, 'commit', '-q', '-am', 'side');
    git(work, 'switch', '-q', 'main');
    assert.throws(() => git(work, 'merge', '-q', 'side'));
    await returnToWindow(page);
    await expectGroups(page, { 'Conflictos 1': ['a.txt U'] });
    const conflict = row(page, 'conflict', 'a.txt');
    assert.match(await conflict.getAttribute('class'), /\bgit-conf\b/);
    assert.equal(await conflict.getAttribute('title'), 'a.txt · Conflicto');

    await writeFile(join(work, 'a.txt'), 'a.txt resolved\n');
    await rowAction(page, 'conflict', 'a.txt', 'Marcar como resuelto');
    await expectGroups(page, { 'Preparados 1': ['a.txt M'] });
  });
});

describe('version-control view outside a repository', { timeout: 120000 }, () => {
  let app;
  let browser;
  let page;
  let plain;

  before(async () => {
    plain = await tempDir('plain');
    await writeFile(join(plain, 'x.txt'), 'x\n');
    const state = { folders: [plain], activeFolder: plain, folder: plain, env: { kind: 'windows', distro: '' } };
    app = await startServe([], { 'state.json': JSON.stringify(state) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, plain));

  test('offers to initialise one, and then shows the repository', async () => {
    await page.click('.act[data-view="git"]');
    await page.waitForSelector('#git-init');
    assert.equal(await page.textContent('#git-body .git-message'), 'La carpeta no es un repositorio Git.');
    assert.equal(await page.isHidden('#sb-git'), true);
    assert.equal(await page.isHidden('#tb-branch'), true);
    await page.keyboard.press('Control+Shift+K');
    await until('told why not', async () => assert.match(await page.textContent('#toasts'), /La carpeta no es un repositorio Git\./));

    await page.click('#git-init');
    await expectGroups(page, { 'Cambios 1': ['x.txt U'] });
    assert.ok(existsSync(join(plain, '.git')));
    assert.equal(await page.isVisible('#git-msg'), true);
  });
});

// Browser mode that loses no work: the page asks before it is left with unsaved edits, comes
// back after a reload, chooses files with its own pickers, says when the program has ended,
// and `--browser` shows it in an app window whose closing ends the program.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmod, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe, test } from 'node:test';

import { binary, endSuite, launchBrowser, openPage, startServe, tempDir, withTimeout } from './harness.mjs';

const require = createRequire(new URL('../frontend/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const activeTab = (page) => page.textContent('#tabs .tab.active .tab-name');
const waitTab = (page, name) => page.waitForFunction((n) => document.querySelector('#tabs .tab.active .tab-name')?.textContent === n, name);
const isDirty = (page) => page.$eval('#tabs .tab.active', (e) => e.classList.contains('dirty'));

describe('browser mode keeps work', { timeout: 180000 }, () => {
  let app;
  let browser;
  let page;
  let project;

  before(async () => {
    project = await tempDir('keep');
    await mkdir(join(project, 'sub'));
    await writeFile(join(project, 'a.txt'), 'alfa\n');
    await writeFile(join(project, 'sub', 'b.txt'), 'beta\n');
    const state = {
      folders: [project], activeFolder: project, folder: project, env: { kind: 'windows', distro: '' },
      openFiles: [join(project, 'a.txt')], active: join(project, 'a.txt'), recent: [project],
    };
    app = await startServe([], { 'state.json': JSON.stringify(state) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, project));

  test('leaving the page with a modified file asks first; a reload without changes comes back without the token', async () => {
    await page.click('#editor .view-lines');
    await page.keyboard.type('x');
    assert.equal(await isDirty(page), true);
    const dialogs = [];
    page.on('dialog', (d) => {
      dialogs.push(d.type());
      void d.dismiss();
    });
    await page.close({ runBeforeUnload: true });
    await page.waitForTimeout(500);
    assert.deepEqual(dialogs, ['beforeunload']);
    assert.equal(page.isClosed(), false);

    await page.keyboard.press('Control+S');
    await page.waitForFunction(() => !document.querySelector('#tabs .tab.active')?.classList.contains('dirty'));
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
    assert.deepEqual(dialogs, ['beforeunload']);
    assert.equal(new URL(page.url()).search, '');
    assert.match(await page.textContent('#welcome-version'), /^v\d/);
    assert.equal(await activeTab(page), 'a.txt');
  });

  test('Open file and Save as use the page\'s own picker', async () => {
    await page.keyboard.press('Control+O');
    await page.waitForSelector('#modal .picker');
    assert.equal(await page.textContent('#modal h3'), ' Abrir archivo');
    await page.fill('#modal .picker-path', join(project, 'sub'));
    await page.press('#modal .picker-path', 'Enter');
    await page.click('#modal .row:has-text("b.txt")');
    await page.click('#modal button.primary');
    await waitTab(page, 'b.txt');

    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+Shift+A');
    await page.keyboard.type('Guardar como');
    await page.waitForFunction(() => document.querySelector('#qp-list .qp-item .qp-label')?.textContent === 'Guardar como…');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#modal .picker');
    assert.equal(await page.textContent('#modal h3'), ' Guardar como');
    assert.equal(await page.inputValue('#modal .picker-name'), 'b.txt');
    await page.waitForFunction((p) => document.querySelector('#modal .picker-path')?.value === p, join(project, 'sub'));
    // An existing name is replaced only on a second press.
    await page.fill('#modal .picker-name', 'b.txt');
    await page.press('#modal .picker-name', 'Enter');
    await page.waitForSelector('#modal .picker-msg:has-text("ya existe")');
    await page.fill('#modal .picker-name', 'c.txt');
    await page.press('#modal .picker-name', 'Enter');
    await waitTab(page, 'c.txt');
    assert.equal(await readFile(join(project, 'sub', 'c.txt'), 'utf8'), 'beta\n');
  });

  // Last: it ends the program.
  test('after Quit the page says that talvoro has closed', async () => {
    await page.click('#tb-menu');
    await page.click('#ctxmenu .tv-menu-item:has-text("Salir")');
    await page.waitForSelector('#closed-screen:has-text("talvoro se ha cerrado")');
    assert.equal(await page.isHidden('#titlebar'), true);
    assert.equal(await page.isHidden('#statusbar'), true);
    const { code } = await withTimeout(app.exited, 15000, 'the program to end');
    assert.equal(code, 0);
  });
});

function freePort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// talvoro --browser with its own home, PATH and no display.
async function startBrowserMode(path) {
  const home = await tempDir('home');
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'), PATH: path };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(binary, ['--browser', '--port', '0'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const lines = [];
  createInterface({ input: child.stdout }).on('line', (l) => lines.push(l));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return {
    child, home, exited, lines, get stderr() { return stderr; },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await exited;
      await rm(home, { recursive: true, force: true });
    },
  };
}

describe('--browser', { timeout: 120000 }, () => {
  let bin;

  before(async () => {
    bin = await tempDir('bin');
  });
  after(() => rm(bin, { recursive: true, force: true }));

  test('shows the page in an app window of its own profile and ends when that window closes', async () => {
    // Chromium as installed, started the way the tests run it (headless, a debugging port to
    // watch it); the app window's address becomes the page it opens.
    const port = await freePort();
    const argsFile = join(bin, 'args');
    await writeFile(join(bin, 'chromium'), `#!/bin/sh
printf '%s\\n' "$@" > '${argsFile}'
for a; do case "$a" in --app=*) url="\${a#--app=}";; esac; done
exec /usr/bin/chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \\
  --disable-component-update --disable-sync --remote-debugging-port=${port} "$@" "$url"
`);
    await chmod(join(bin, 'chromium'), 0o755);
    const app = await startBrowserMode(`${bin}:/usr/bin:/bin`);
    let cdp;
    try {
      const args = await withTimeout((async () => {
        for (;;) {
          const text = await readFile(argsFile, 'utf8').catch(() => '');
          if (text.includes('--user-data-dir')) return text.trim().split('\n');
          await new Promise((r) => setTimeout(r, 100));
        }
      })(), 20000, 'the browser to start');
      assert.ok(args.some((a) => /^--app=http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64}$/.test(a)), args.join(' '));
      assert.ok(args.includes(`--user-data-dir=${join(app.home, '.config', 'talvoro', 'app-window')}`), args.join(' '));
      assert.deepEqual(app.lines, [], 'no address printed when the window opened');

      cdp = await withTimeout((async () => {
        for (;;) {
          try {
            return await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
          } catch {
            await new Promise((r) => setTimeout(r, 200));
          }
        }
      })(), 20000, 'the debugging port');
      const context = cdp.contexts()[0];
      const page = await withTimeout((async () => {
        for (;;) {
          const found = context.pages().find((p) => p.url().startsWith('http://127.0.0.1'));
          if (found) return found;
          await new Promise((r) => setTimeout(r, 100));
        }
      })(), 20000, 'the page');
      await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });

      // The window closes: the browser ends, and with it the program, as after Quit.
      const session = await cdp.newBrowserCDPSession();
      await session.send('Browser.close').catch(() => {});
      const { code, signal } = await withTimeout(app.exited, 15000, 'the program to end with its window');
      assert.equal(signal, null);
      assert.equal(code, 0);
    } finally {
      await cdp?.close().catch(() => {});
      await app.stop();
    }
  });

  test('without an installed browser, or one that cannot show the page, it prints the address instead', async () => {
    const failing = await tempDir('bin-failing');
    await writeFile(join(failing, 'chromium'), '#!/bin/sh\necho "cannot open display" >&2\nexit 1\n');
    await chmod(join(failing, 'chromium'), 0o755);
    const cases = [
      [bin.replace(/$/, '-none'), /no Chromium, Chrome or Edge is installed/],
      [`${failing}:/usr/bin:/bin`, /the browser ended without showing the page/],
    ];
    try {
      for (const [path, reason] of cases) {
        const app = await startBrowserMode(path);
        try {
          await withTimeout((async () => {
            while (!app.lines.length) await new Promise((r) => setTimeout(r, 100));
          })(), 20000, 'the address line');
          assert.match(app.lines[0], /^talvoro: http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64}$/);
          assert.match(app.stderr, reason);
          await new Promise((r) => setTimeout(r, 500));
          assert.equal(app.child.exitCode, null, 'it serves on as with --serve');
        } finally {
          await app.stop();
        }
      }
    } finally {
      await rm(failing, { recursive: true, force: true });
    }
  });
});

// The desktop window under a virtual X server: it must show the page, not a blank surface.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { copyFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';

import { binary, tempDir } from './harness.mjs';

const run = promisify(execFile);
const script = new URL('./desktop_snapshot.sh', import.meta.url).pathname;

test('the desktop window renders the page, dark from its first frame', { timeout: 180000 }, async () => {
  const home = await tempDir('desktop');
  const shot = join(home, 'window.png');
  try {
    const env = {
      ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'),
      // The UI process's libraries (GTK, fontconfig) keep caches for the process lifetime.
      ASAN_OPTIONS: `${process.env.ASAN_OPTIONS ?? ''}:detect_leaks=0`,
    };
    const { stdout } = await run('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', script, binary, shot],
      { env, timeout: 170000 });
    const colours = Number(/colours (\d+)/.exec(stdout)?.[1]);
    assert.ok(colours > 100, `the window looks blank (${colours} colours):\n${stdout}`);
    // The palette's background is about 0.12; a light surface before the page is drawn is near 1.
    const brightest = Number(/brightest ([\d.]+)/.exec(stdout)?.[1]);
    assert.ok(brightest < 0.4, `a light window showed before the page (mean ${brightest}):\n${stdout}`);
    assert.match(stdout, /exit 0/);
  } finally {
    await rm(home, { recursive: true, force: true });
  }
});

test('without its window module the program serves the page to a browser', { timeout: 60000 }, async () => {
  const home = await tempDir('nomodule');
  try {
    // The program alone in a folder: the window module it looks for beside itself is missing.
    const lone = join(home, 'talvoro');
    await copyFile(binary, lone);
    const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'), DISPLAY: ':0' };
    const child = spawn(lone, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
    const line = await new Promise((resolve) => createInterface({ input: child.stdout }).once('line', resolve));
    assert.match(line, /^talvoro: http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64}$/);
    child.kill('SIGTERM');
    assert.equal(await exited, 0);
    assert.match(stderr, /no desktop window: cannot load ".*talvoro-desktop\.so"/);
  } finally {
    await rm(home, { recursive: true, force: true });
  }
});

// The desktop window under a virtual X server: it must show the page, not a blank surface.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { rm } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { binary, tempDir } from './harness.mjs';

const run = promisify(execFile);
const script = new URL('./desktop_snapshot.sh', import.meta.url).pathname;

test('the desktop window renders the page', { timeout: 180000 }, async () => {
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
    assert.match(stdout, /exit 0/);
  } finally {
    await rm(home, { recursive: true, force: true });
  }
});

// Start-up of the page. The editor library comes first so that the workbench's own style
// sheet, bundled after the library's, wins where both style the same element.

import './monaco';
import './styles.css';
import { installCodiconGlyphs } from './codicons';
import { Version } from './bridge';
import { query } from './dom';
import { setupShell } from './shell';

async function start(): Promise<void> {
  installCodiconGlyphs();
  setupShell();
  try {
    const version = await Version();
    query('#welcome-version')!.textContent = `v${version}`;
  } catch (err) {
    console.error('Error al iniciar:', err instanceof Error ? err.message : err);
  }
  // Lets tests and tools wait for the end of start-up.
  document.body.dataset.ready = 'true';
}

void start();

// Start-up of the page: each area's index registers its views, commands, menu entries and
// status items as it is imported; then the frame is built, the areas set up, and the version,
// configuration paths, settings and saved workbench state loaded and the open documents
// restored, one step after the other.

import './editor/monaco';
import './styles.css';
import './contrib/explorer';
import './contrib/projects';
import './contrib/settings';
import './contrib/snippets';
import './contrib/about';
import './contrib/quickopen';
import './contrib/search';
import './contrib/scm';
import './contrib/preview';
import './contrib/run';
import './contrib/terminal';
import './contrib/agents';
import './contrib/database';
import './contrib/lsp';
import { installCodiconGlyphs } from './ui/codicons';
import { GetConfigPaths, GetState, HostInfo, Version } from './platform/bridge';
import { setupCommandClicks } from './workbench/commands';
import { runSetups } from './workbench/contributions';
import { activateDocument, documents, openDocument, setupDocuments } from './editor/documents';
import { createEditor } from './editor/editor';
import { setupTabs } from './editor/tabs';
import { setupStatusBar } from './editor/statusbar';
import { registerEditorCommands, setupEditorKeys } from './editor/editorcommands';
import { explorerLoad } from './contrib/explorer';
import { renderRecent, updateEnvironment, updateTitle } from './contrib/projects';
import { reloadSettings } from './contrib/settings';
import { reloadSnippets } from './contrib/snippets';
import { host } from './ui/hosts';
import { setMachine } from './base/machine';
import { setupKeys } from './workbench/keys';
import { setupMenu } from './workbench/menu';
import { notify, statusMessage } from './ui/notify';
import { errorText } from './base/paths';
import { setupShell } from './workbench/shell';
import { showPanel } from './workbench/panel';
import { registerThemes } from './editor/themes';
import { emit } from './workbench/events';
import { workbench } from './workbench/workbench';

async function restore(): Promise<void> {
  const state = await GetState();
  workbench.recent = state.recent ?? [];
  if (state.env?.kind) workbench.env = state.env;
  const folders = state.folders?.length ? state.folders : state.folder ? [state.folder] : [];
  workbench.folders = [...folders];
  workbench.folder = state.activeFolder || state.folder || folders[0] || '';
  updateTitle();
  renderRecent();
  if (!folders.length) {
    await updateEnvironment();
    return;
  }
  try {
    await explorerLoad(folders);
    if (workbench.folder) {
      await updateEnvironment();
      emit('folder', workbench.folder);
    }
    for (const path of state.openFiles ?? []) await openDocument(path);
    const active = documents.find((d) => d.path === state.active);
    if (active) activateDocument(active);
  } catch {
    statusMessage(`No se pudo reabrir ${workbench.folder}`, 6000);
    await updateEnvironment();
  }
}

async function start(): Promise<void> {
  installCodiconGlyphs();
  // Asked first and awaited once the editor exists: the views word their entries by the host.
  const machineKnown = HostInfo().then(setMachine, (err) => console.warn('HostInfo:', errorText(err)));
  try {
    registerThemes();
    createEditor();
    await machineKnown;
    setupShell();
    setupDocuments();
    setupTabs();
    setupStatusBar();
    setupCommandClicks();
    registerEditorCommands();
    runSetups();
    setupMenu();
    setupKeys();
    setupEditorKeys();
    updateTitle();
    showPanel(false);
    host('welcome-version').textContent = `v${await Version()}`;
    const paths = await GetConfigPaths();
    workbench.paths = { settings: paths.settings, snippets: paths.snippets };
    await reloadSettings();
    await reloadSnippets();
    if (workbench.settings?.defaultEnv?.kind) workbench.env = { ...workbench.settings.defaultEnv };
    // Built, styled and answering commands: what follows fills it in view of the user.
    document.body.dataset.shown = 'true';
    await restore();
  } catch (err) {
    document.body.dataset.shown = 'true';
    notify(`Error al iniciar: ${errorText(err)}`, 'error');
  }
  // Lets tests and tools wait for the end of start-up.
  document.body.dataset.ready = 'true';
}

void start();

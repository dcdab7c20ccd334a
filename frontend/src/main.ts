// Start-up of the page: the views are built, then the version, configuration paths, settings
// and saved workbench state are loaded and the open documents restored, one step after the
// other.

import './editor/monaco';
import './styles.css';
import { installCodiconGlyphs } from './ui/codicons';
import { GetConfigPaths, GetState, HostInfo, Version } from './platform/bridge';
import { setupCommandClicks } from './workbench/commands';
import { activateDocument, documents, openDocument, setupDocuments } from './editor/documents';
import { createEditor } from './editor/editor';
import { setupTabs } from './editor/tabs';
import { setupStatusBar } from './editor/statusbar';
import { setupAbout } from './contrib/about/about';
import { registerEditorCommands, setupEditorKeys } from './editor/editorcommands';
import { explorerLoad, setupExplorer } from './contrib/explorer/explorer';
import { host } from './ui/hosts';
import { setMachine } from './base/machine';
import { setupKeys } from './workbench/keys';
import { setupMenu } from './workbench/menu';
import { notify, statusMessage } from './ui/notify';
import { errorText } from './base/paths';
import { renderRecent, setupProjects, updateEnvironment, updateTitle } from './contrib/projects/projects';
import { setupQuickOpen } from './contrib/quickopen/quickopen';
import { reloadSettings, setupSettings } from './contrib/settings/settingsview';
import { setupShell } from './workbench/shell';
import { reloadSnippets, setupSnippets } from './contrib/snippets/snippets';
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
    setupDocuments();
    setupTabs();
    setupStatusBar();
    setupExplorer();
    setupShell();
    setupCommandClicks();
    registerEditorCommands();
    setupProjects();
    setupSettings();
    setupSnippets();
    setupAbout();
    setupMenu();
    setupQuickOpen();
    setupKeys();
    setupEditorKeys();
    updateTitle();
    host('panel').classList.add('collapsed');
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

// Start-up of the page: the views are built, then the version, configuration paths, settings
// and saved workbench state are loaded and the open documents restored, one step after the
// other.

import './monaco';
import './styles.css';
import { installCodiconGlyphs } from './codicons';
import { GetConfigPaths, GetDefaultSettings, GetSettings, GetState, Version } from './bridge';
import { activateDocument, documents, openDocument, setupDocuments } from './documents';
import { createEditor } from './editor';
import { host } from './hosts';
import { notify, statusMessage } from './notify';
import { errorText } from './paths';
import { setupShell } from './shell';
import { publish, workbench } from './workbench';

/** Loads settings.json (the defaults while it is invalid) and tells every view. */
export async function reloadSettings(): Promise<void> {
  try {
    workbench.settings = await GetSettings();
  } catch (err) {
    notify(`Configuración:\n${errorText(err)}`, 'error');
    workbench.settings = await GetDefaultSettings();
  }
  publish('settings', workbench.settings);
}

async function restore(): Promise<void> {
  const state = await GetState();
  workbench.recent = state.recent ?? [];
  if (state.env?.kind) workbench.env = state.env;
  const folders = state.folders?.length ? state.folders : state.folder ? [state.folder] : [];
  workbench.folders = [...folders];
  workbench.folder = state.activeFolder || state.folder || folders[0] || '';
  if (!folders.length) return;
  try {
    if (workbench.folder) publish('folder', workbench.folder);
    for (const path of state.openFiles ?? []) await openDocument(path);
    const active = documents.find((d) => d.path === state.active);
    if (active) activateDocument(active);
  } catch {
    statusMessage(`No se pudo reabrir ${workbench.folder}`, 6000);
  }
}

async function start(): Promise<void> {
  installCodiconGlyphs();
  try {
    createEditor();
    setupDocuments();
    setupShell();
    host('panel').classList.add('collapsed');
    host('welcome-version').textContent = `v${await Version()}`;
    const paths = await GetConfigPaths();
    workbench.paths = { settings: paths.settings, snippets: paths.snippets };
    await reloadSettings();
    if (workbench.settings?.defaultEnv?.kind) workbench.env = { ...workbench.settings.defaultEnv };
    await restore();
  } catch (err) {
    notify(`Error al iniciar: ${errorText(err)}`, 'error');
  }
  // Lets tests and tools wait for the end of start-up.
  document.body.dataset.ready = 'true';
}

void start();

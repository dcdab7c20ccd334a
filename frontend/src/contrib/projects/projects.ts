// The open projects, the recent list, the window title, the environment picker and the folder
// commands that open or close projects.

import { EffectiveEnv, ListDistros, OpenFolderDialog, WSLPath, windowSetTitle } from '../../platform/bridge';
import { registerCommand, runCommand } from '../../workbench/commands';
import { codicon, el } from '../../ui/dom';
import { closeDocuments, saveAllDocuments, unsaved } from '../../editor/documents';
import { projectWidgetText, windowTitle, withRecent } from '../../base/folders';
import { fuzzyMatch } from '../../base/fuzzy';
import { host } from '../../ui/hosts';
import { hostTexts, machine } from '../../base/machine';
import { askChoice } from '../../ui/modal';
import { notify } from '../../ui/notify';
import { baseName, envLabel, errorText, isWslPath, sameEnv, samePath, shareDistro } from '../../base/paths';
import { quickPick } from '../../ui/quickpick';
import type { PickItem } from '../../ui/quickpick';
import { saveStateSoon } from '../../workbench/session';
import { showView } from '../../workbench/views';
import { refreshToolLabel } from '../../editor/tools';
import type { Env } from '../../platform/types';
import { emit, on } from '../../workbench/events';
import { workbench } from '../../workbench/workbench';
import { nativeOrOwn, pickFolder } from '../../ui/folderpicker';
import { wslFolderPicker } from './wslpicker';

const isOpen = (path: string) => workbench.folders.some((f) => samePath(f, path));

export function updateTitle(): void {
  const title = windowTitle(workbench.folders, workbench.folder);
  document.title = title;
  windowSetTitle(title).catch((err) => console.warn('window.setTitle:', errorText(err)));
  const widget = host('tb-project');
  const name = widget.querySelector('.tb-name');
  if (name) name.textContent = projectWidgetText(workbench.folders, workbench.folder);
  widget.title = workbench.folder || 'Abrir o cambiar de proyecto';
}

function folderIcon(path: string): string {
  return isWslPath(path) ? 'terminal-linux' : 'folder';
}

export function renderRecent(): void {
  const list = host('recent-list');
  if (!workbench.recent.length) {
    list.replaceChildren(el('div', { class: 'recent-item muted' }, 'Sin proyectos recientes'));
    return;
  }
  list.replaceChildren(
    ...workbench.recent.map((path) =>
      el(
        'button',
        { class: 'recent-item', title: path, onclick: () => void openProject(path) },
        codicon(folderIcon(path)),
        el('span', { class: 'recent-name' }, baseName(path)),
        el('span', { class: 'recent-path muted' }, path),
      ),
    ),
  );
}

async function askBeforeSwitching(path: string): Promise<boolean> {
  if (!workbench.folder || samePath(path, workbench.folder) || isOpen(path)) return true;
  if (!unsaved().length) return true;
  const answer = await askChoice('Cambios sin guardar', '¿Guardar los archivos modificados antes de cambiar de proyecto?', [
    { id: 'save', label: 'Guardar todo', primary: true },
    { id: 'keep', label: 'Mantener abiertos' },
    { id: 'cancel', label: 'Cancelar' },
  ]);
  if (answer === 'save') await saveAllDocuments(false);
  return answer === 'save' || answer === 'keep';
}

/** Opens (or activates) a project; "" closes every project. */
export async function openProject(path: string, env?: Env): Promise<void> {
  if (!path) {
    workbench.folders = [];
    workbench.folder = '';
    emit('folders', []);
    updateTitle();
    await updateEnvironment();
    saveStateSoon();
    return;
  }
  if (!(await askBeforeSwitching(path))) return;
  if (env) workbench.env = { ...env };
  if (!isOpen(path)) workbench.folders = [...workbench.folders, path];
  workbench.folder = workbench.folders.find((f) => samePath(f, path)) ?? path;
  workbench.recent = withRecent(workbench.recent, path);
  updateTitle();
  emit('folders', workbench.folders);
  renderRecent();
  await updateEnvironment();
  emit('folder', workbench.folder);
  saveStateSoon();
  showView('explorer');
}

export function closeProject(path: string): void {
  const wasActive = samePath(path, workbench.folder);
  workbench.folders = workbench.folders.filter((f) => !samePath(f, path));
  if (wasActive) workbench.folder = workbench.folders[workbench.folders.length - 1] ?? '';
  updateTitle();
  emit('folders', workbench.folders);
  void updateEnvironment();
  if (workbench.folder) emit('folder', workbench.folder);
  saveStateSoon();
}

// ---- projects pick list --------------------------------------------------------------------

interface ProjectItem extends PickItem {
  run: () => void;
}

function filterItems(items: ProjectItem[], text: string): ProjectItem[] {
  if (!text) return items;
  const lower = text.toLowerCase();
  return items.flatMap((item) => {
    const m = fuzzyMatch(text, item.label);
    if (m) return [{ ...item, idx: m.positions }];
    return item.detail?.toLowerCase().includes(lower) ? [item] : [];
  });
}

export async function pickProject(): Promise<void> {
  const run = (id: string) => void runCommand(id);
  const items: ProjectItem[] = [];
  for (const path of workbench.folders) {
    items.push({
      label: baseName(path), detail: path, section: 'Abiertos',
      icon: samePath(path, workbench.folder) ? 'check' : folderIcon(path),
      run: () => void openProject(path),
    });
  }
  for (const path of workbench.recent.filter((p) => !isOpen(p))) {
    items.push({ label: baseName(path), detail: path, section: 'Recientes', icon: folderIcon(path), run: () => void openProject(path) });
  }
  items.push({ label: hostTexts().openFolder, icon: 'folder-opened', section: 'Acciones', run: () => run('folder.open') });
  if (machine.wsl) {
    items.push({ label: 'Abrir carpeta de WSL…', icon: 'terminal-linux', section: 'Acciones', run: () => run('folder.openWSL') });
  }
  if (workbench.folder) items.push({ label: 'Cerrar carpeta', icon: 'close', section: 'Acciones', run: () => run('folder.close') });
  const choice = await quickPick<ProjectItem>({
    placeholder: 'Proyectos · escribe para filtrar',
    source: (text) => filterItems(items, text),
  });
  choice?.run();
}

// ---- folder commands -----------------------------------------------------------------------

/** The native folder dialog; in a browser, which has none, the page's own folder picker. */
export async function openFolder(): Promise<void> {
  const path = await nativeOrOwn(() => OpenFolderDialog(workbench.folder), () => pickFolder(workbench.folder));
  if (path) await openProject(path);
}

export async function openWslFolder(): Promise<void> {
  let distros: string[];
  try {
    distros = (await ListDistros()) ?? [];
  } catch (err) {
    notify(`WSL no disponible:\n${errorText(err)}`, 'error');
    return;
  }
  if (!distros.length) {
    notify('No hay distribuciones WSL instaladas.', 'error');
    return;
  }
  let initial = shareDistro(workbench.folder) || (workbench.env.kind === 'wsl' ? workbench.env.distro : '');
  if (!distros.includes(initial)) initial = distros[0]!;
  const chosen = await wslFolderPicker(distros, initial);
  if (!chosen) return;
  const share = await WSLPath(chosen.distro, chosen.path);
  await openProject(share, { kind: 'wsl', distro: chosen.distro });
}

export async function closeAllFolders(): Promise<void> {
  if (!(await closeDocuments(() => true))) return;
  await openProject('');
}

// ---- environment ---------------------------------------------------------------------------

export async function updateEnvironment(): Promise<void> {
  let env = workbench.env;
  if (workbench.folder) {
    try {
      env = await EffectiveEnv(workbench.folder, workbench.env);
    } catch {
      env = workbench.env;
    }
  }
  const button = host('sb-env');
  const label = envLabel(env);
  const span = button.querySelector('span');
  if (span) span.textContent = label;
  button.classList.toggle('wsl', env.kind === 'wsl');
  button.title = `Entorno de ejecución: ${label} (Ctrl+Alt+E para cambiar)`;
  emit('env', env);
  await refreshToolLabel();
}

export async function setEnvironment(env: Env): Promise<void> {
  workbench.env = { ...env };
  saveStateSoon();
  await updateEnvironment();
}

interface EnvItem extends PickItem {
  env: Env;
}

export async function pickEnvironment(): Promise<void> {
  try {
    workbench.distros = machine.wsl ? ((await ListDistros()) ?? []) : [];
  } catch {
    workbench.distros = [];
  }
  const texts = hostTexts();
  const envs: EnvItem[] = [
    { label: texts.label, detail: texts.envDetail, icon: 'device-desktop', env: { kind: 'windows', distro: '' } },
    ...workbench.distros.map((distro) => ({
      label: `WSL: ${distro}`, detail: 'bash · archivos de Windows vía /mnt/c', icon: 'terminal-linux',
      env: { kind: 'wsl', distro } as Env,
    })),
  ];
  for (const item of envs) if (sameEnv(item.env, workbench.env)) item.key = 'actual';
  const choice = await quickPick<EnvItem>({
    placeholder: isWslPath(workbench.folder)
      ? 'La carpeta abierta está en WSL: los comandos siempre corren en su distro'
      : 'Entorno para ejecutar, formatear y terminal',
    source: (text) =>
      envs.flatMap((item) => {
        const m = fuzzyMatch(text, item.label);
        return m ? [{ ...item, idx: m.positions }] : [];
      }),
  });
  if (choice) await setEnvironment(choice.env);
}

export function setupProjects(): void {
  const texts = hostTexts();
  registerCommand('folder.open', texts.openFolder, () => openFolder(), ['Ctrl+K Ctrl+O']);
  // Where wsl.exe does not exist, nothing that needs it is offered.
  if (machine.wsl) registerCommand('folder.openWSL', 'Abrir carpeta de WSL…', () => openWslFolder());
  registerCommand('folder.close', 'Cerrar carpeta', () => closeAllFolders());
  registerCommand('env.select', texts.selectEnv, () => pickEnvironment(), ['Ctrl+Alt+E']);
  host('welcome-open-folder').lastChild!.textContent = texts.openFolderButton;
  host('welcome-open-wsl').hidden = !machine.wsl;
  host('welcome-tagline').textContent = texts.tagline;
  host('tb-project').addEventListener('click', () => void pickProject());
  on('project.activate', (path) => void openProject(path));
  on('project.remove', (path) => closeProject(path));
  on('active', () => void refreshToolLabel());
}

// Settings in the running workbench: loading settings.json (the built-in defaults while it is
// invalid), applying it when its tab is saved, the defaults tab, and the few commands that write
// settings.json themselves.

import { GetDefaultSettings, GetSettings, WriteFile } from '../../platform/bridge';
import { registerCommand } from '../../workbench/commands';
import { checkExternalChanges, openDocument, openVirtualDocument } from '../../editor/documents';
import { fuzzyMatch } from '../../base/fuzzy';
import { notify, statusMessage } from '../../ui/notify';
import { errorText, samePath } from '../../base/paths';
import { quickPick } from '../../ui/quickpick';
import type { PickItem } from '../../ui/quickpick';
import { THEMES } from '../../editor/themes';
import { clearToolsCache, refreshToolLabel, toolsReport } from '../../editor/tools';
import type { Settings } from '../../platform/types';
import { emit, on } from '../../workbench/events';
import { workbench } from '../../workbench/workbench';

/** False while the last read of settings.json failed: the record in use is then the defaults. */
let settingsLoaded = false;

export async function reloadSettings(): Promise<void> {
  try {
    workbench.settings = await GetSettings();
    settingsLoaded = true;
  } catch (err) {
    settingsLoaded = false;
    notify(`settings.json inválido, se usan valores por defecto:\n${errorText(err)}`, 'error');
    workbench.settings = await GetDefaultSettings();
  }
  emit('settings', workbench.settings);
}

/**
 * Rewrites settings.json from the record after `change`. Comments and keys the record does not
 * know are lost, so this refuses while the file could not be read: it would otherwise replace
 * the user's file with the defaults.
 */
export async function updateSettings(change: (s: Settings) => void): Promise<void> {
  if (!settingsLoaded || !workbench.settings) {
    throw new Error('settings.json no se pudo leer: corrígelo y guárdalo antes de cambiar la configuración desde aquí.');
  }
  const copy = structuredClone(workbench.settings);
  change(copy);
  await WriteFile(workbench.paths.settings, `${JSON.stringify(copy, null, 2)}\n`, '\n', false);
  await reloadSettings();
  await checkExternalChanges();
}

export async function showDefaultSettings(): Promise<void> {
  const defaults = await GetDefaultSettings();
  openVirtualDocument('Configuración por defecto', JSON.stringify(defaults, null, 2), 'json');
}

interface ThemeItem extends PickItem {
  id: string;
}

export async function pickTheme(): Promise<void> {
  const choice = await quickPick<ThemeItem>({
    placeholder: 'Tema (se guarda en settings.json)',
    source: (text) =>
      THEMES.flatMap((t) => {
        const m = fuzzyMatch(text, t.label);
        return m ? [{ label: t.label, idx: m.positions, detail: t.id, id: t.id }] : [];
      }),
  });
  if (!choice) return;
  await updateSettings((s) => {
    s.editor.theme = choice.id;
  });
}

export function setupSettings(): void {
  registerCommand('env.tools', 'Detectar herramientas (go, java, php, node, bash)', () => toolsReport());
  registerCommand('settings.open', 'Abrir configuración (settings.json)', () => openDocument(workbench.paths.settings), ['Ctrl+Alt+S']);
  registerCommand('settings.defaults', 'Ver configuración por defecto', () => showDefaultSettings());
  registerCommand('settings.theme', 'Cambiar tema…', () => pickTheme());
  registerCommand('snippets.edit', 'Editar snippets de usuario (snippets.json)', () => openDocument(workbench.paths.snippets));
  on('saved', (doc) => {
    if (workbench.paths.settings && samePath(workbench.paths.settings, doc.path)) {
      void reloadSettings().then(() => {
        clearToolsCache();
        void refreshToolLabel();
        statusMessage('Configuración aplicada');
      });
    }
  });
}

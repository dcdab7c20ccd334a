// What the user sees of the language clients: the server's status item, the problems badge of
// the shown document, the server menu and a server's log.

import { activeDocument, openVirtualDocument } from '../../editor/documents';
import { codicon, el } from '../../ui/dom';
import { host } from '../../ui/hosts';
import { quickPick, type PickItem } from '../../ui/quickpick';
import { runCommand } from '../../workbench/commands';
import { fuzzyMatch } from '../../base/fuzzy';
import type { LanguageClient } from './client';
import { clientOf, installServer, lspConfiguredLanguages, restartAllServers, restartServer } from './clients';
import { diagnosticsOf } from './diagnostics';
import { countProblems } from './protocol';

const STATUS_TEXT_LIMIT = 60;

const STATE_ICONS: Record<string, string> = {
  ready: 'pass',
  error: 'error',
  disabled: 'circle-slash',
  stopped: 'circle-outline',
  starting: 'loading',
};

function activeFileModel() {
  const doc = activeDocument();
  return doc?.kind === 'file' && !doc.model.isDisposed() ? doc.model : null;
}

function activeClient(): LanguageClient | undefined {
  const model = activeFileModel();
  return model ? clientOf(model.getLanguageId()) : undefined;
}

function progressText(client: LanguageClient): string | null {
  const entry = [...client.progress.values()][0];
  if (!entry || client.state !== 'ready') return null;
  let text = `${client.name}: ${entry.title ?? ''}`;
  if (entry.message) text += ` ${entry.message}`;
  if (typeof entry.percentage === 'number') text += ` ${entry.percentage}%`;
  return text;
}

export function updateLspStatus(): void {
  const item = host('sb-lsp');
  const client = activeClient();
  item.hidden = !client;
  if (!client) return;
  const busy = client.progress.size > 0 || client.state === 'starting';
  const icon = codicon(busy ? 'loading' : (STATE_ICONS[client.state] ?? 'circle-outline'));
  if (busy) icon.classList.add('codicon-modifier-spin');
  const text = (progressText(client) ?? client.name).slice(0, STATUS_TEXT_LIMIT);
  item.replaceChildren(icon, el('span', null, text));
  item.classList.toggle('sb-error', client.state === 'error');
  item.dataset.state = client.state;
  item.title = `${client.name} · ${client.state} · ${client.envLabel}\n\nClic para opciones`;
}

export function updateProblemsBadge(): void {
  const item = host('sb-problems');
  const model = activeFileModel();
  const list = model ? diagnosticsOf(model.uri.toString()) : [];
  item.hidden = list.length === 0;
  if (!list.length) return;
  const { errors, warnings } = countProblems(list);
  item.replaceChildren(codicon('error'), el('span', null, String(errors)), codicon('warning'), el('span', null, String(warnings)));
  item.classList.toggle('sb-error', errors > 0);
  item.classList.toggle('sb-warning', errors === 0 && warnings > 0);
}

export function showServerLog(language = activeFileModel()?.getLanguageId() ?? ''): void {
  const client = clientOf(language);
  const text = !client ? 'No hay servidor para este lenguaje.' : client.log.join('') || '(vacío)';
  openVirtualDocument(`Log LSP ${language}`, text, 'plaintext');
}

export async function showLspMenu(): Promise<void> {
  const client = activeClient();
  const language = activeFileModel()?.getLanguageId() ?? '';
  type Entry = PickItem & { run: () => unknown };
  const entries: Entry[] = [];
  if (lspConfiguredLanguages().includes(language)) {
    entries.push(
      { label: `Reiniciar servidor de ${language}`, icon: 'debug-restart', run: () => restartServer(language) },
      { label: 'Ver log del servidor', icon: 'output', run: () => showServerLog(language) },
      { label: `Instalar servidor de ${language} en el entorno actual`, icon: 'cloud-download', run: () => installServer(language) },
    );
  }
  entries.push(
    { label: 'Reiniciar todos los servidores de lenguaje', icon: 'refresh', run: () => restartAllServers() },
    { label: `Configurar (settings.json → languages.${language || '<lang>'}.lsp)`, icon: 'settings-gear', run: () => runCommand('settings.open') },
  );
  const choice = await quickPick<Entry>({
    placeholder: client ? `${client.name} · ${client.state}` : 'Servidores de lenguaje',
    source: (input) => entries.filter((e) => fuzzyMatch(input, e.label) !== null),
  });
  await choice?.run();
}

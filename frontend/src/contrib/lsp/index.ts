// The language-server area: the clients of the editor's languages, their status item, the
// problems badge, the server menu and log, and the editor features the servers answer.

import './lsp.css';
import { openDocument } from '../../editor/documents';
import { errorText } from '../../base/paths';
import { notify } from '../../ui/notify';
import { registerCommand } from '../../workbench/commands';
import { registerSetup } from '../../workbench/contributions';
import { on } from '../../workbench/events';
import { registerStatusItem } from '../../workbench/statusitems';
import { connectClients, installServer, restartAllServers, setupClients } from './clients';
import { onDiagnosticsChanged } from './diagnostics';
import { registerFileOpener, registerLanguageProviders, updateBuiltinFeatures } from './features';
import { showLspMenu, showServerLog, updateLspStatus, updateProblemsBadge } from './status';

registerStatusItem({ id: 'sb-problems', align: 'right', order: 4, command: 'code.nextProblem', icon: 'error', text: '0' });
registerStatusItem({ id: 'sb-lsp', align: 'right', order: 5, command: 'lsp.menu', icon: 'circle-outline', text: '' });

function updateStatus(): void {
  updateBuiltinFeatures();
  updateLspStatus();
}

registerSetup(() => {
  const registerFeatures = (language: string) =>
    registerLanguageProviders(language, (err) => notify(`Acción de código:\n${errorText(err)}`, 'error'));
  connectClients(updateStatus, registerFeatures);
  onDiagnosticsChanged(updateProblemsBadge);
  registerFileOpener((path, at) => openDocument(path, at));
  setupClients();
  on('active', () => {
    updateStatus();
    updateProblemsBadge();
  });
  updateStatus();
  updateProblemsBadge();
  registerCommand('lsp.menu', 'Servidores de lenguaje (LSP)…', showLspMenu);
  registerCommand('lsp.restart', 'Reiniciar servidores de lenguaje', restartAllServers);
  registerCommand('lsp.log', 'Ver log del servidor de lenguaje', () => showServerLog());
  registerCommand('lsp.installGo', 'Instalar gopls en el entorno actual', () => installServer('go'));
  registerCommand('lsp.installPhp', 'Instalar intelephense en el entorno actual', () => installServer('php'));
});

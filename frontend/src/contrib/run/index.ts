// The run area: the bottom panel's run pane, the run of the active file and of typed commands,
// and the panel's own show, hide and clear commands.

import './run.css';
import { registerCommand } from '../../workbench/commands';
import { registerSetup } from '../../workbench/contributions';
import { togglePanel } from '../../workbench/panel';
import { clearOutput, focusPrompt, runActiveFile, setupRunPanel, stopCurrentRun } from './runpanel';

registerSetup(() => {
  setupRunPanel();
  registerCommand('run.file', 'Ejecutar archivo actual', () => runActiveFile(), ['Shift+F10', 'Ctrl+Shift+F10']);
  registerCommand('run.stop', 'Detener ejecución', stopCurrentRun, ['Ctrl+F2']);
  registerCommand('run.command', 'Ejecutar comando en el entorno…', focusPrompt, ['Alt+F11']);
  registerCommand('panel.toggle', 'Mostrar/ocultar panel de ejecución', togglePanel, ['Alt+4']);
  registerCommand('panel.clear', 'Limpiar salida', clearOutput);
});

// The agents area: AI coding agents in terminal tabs of a column at the right of the window.

import './agents.css';
import { registerCommand } from '../../workbench/commands';
import { registerSetup } from '../../workbench/contributions';
import { registerMenuEntry } from '../../workbench/menu';
import { mentionActiveFile, pickAgent, sendSelectionToAgent, setupAgents, toggleAgents } from './agentsview';

registerMenuEntry('activitybar', { group: '0', order: 0, command: 'agents.toggle', label: 'Agentes IA', icon: 'sparkle', key: 'Alt+8' });
registerSetup(() => {
  setupAgents();
  registerCommand('agents.toggle', 'Agentes IA: mostrar/ocultar', toggleAgents, ['Alt+8']);
  registerCommand('agents.new', 'Agentes IA: iniciar agente…', pickAgent);
  registerCommand('agents.sendFile', 'Agentes IA: mencionar archivo actual', mentionActiveFile);
  registerCommand('agents.sendSelection', 'Agentes IA: enviar selección', sendSelectionToAgent);
});

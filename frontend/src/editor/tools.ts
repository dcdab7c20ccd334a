// Detected tools per environment: a cache of DetectTools answers, the report in the run pane
// and the tool label of the status bar.

import { DetectTools, EffectiveEnv, ListDistros } from '../platform/bridge';
import { activeDocument } from './documents';
import { el } from '../ui/dom';
import { host } from '../ui/hosts';
import { languageLabel, mainLanguages } from './languages';
import { machine } from '../base/machine';
import { envLabel } from '../base/paths';
import type { Env } from '../platform/types';
import { registerStatusItem } from '../workbench/statusitems';
import { workbench } from '../workbench/workbench';

registerStatusItem({ id: 'sb-tool', align: 'left', order: 10 });

type Tools = Record<string, string>;

const cache = new Map<string, Promise<Tools>>();

/** What DetectTools found in an environment, asked once per environment; a failure finds nothing. */
export function toolsFor(env: Env): Promise<Tools> {
  const label = envLabel(env);
  let answer = cache.get(label);
  if (!answer) {
    answer = DetectTools(env).then((t) => t ?? {}, () => ({}));
    cache.set(label, answer);
  }
  return answer;
}

export function clearToolsCache(): void {
  cache.clear();
}

const NOT_FOUND = 'not found';

/** The version text cut to 48 characters. */
export function shortVersion(text: string): string {
  return text.length > 48 ? `${text.slice(0, 48)}…` : text;
}

let labelTurn = 0;

export async function refreshToolLabel(): Promise<void> {
  const label = host('sb-tool');
  const turn = ++labelTurn;
  const doc = activeDocument();
  const language = doc?.kind === 'file' && !doc.model.isDisposed() ? doc.model.getLanguageId() : '';
  if (!doc || !mainLanguages.includes(language)) {
    label.textContent = '';
    label.classList.remove('error');
    return;
  }
  let text = '';
  try {
    const env = await EffectiveEnv(doc.path, workbench.env);
    text = (await toolsFor(env))[language] ?? '';
  } catch {
    text = '';
  }
  if (turn !== labelTurn || activeDocument() !== doc) return;
  label.textContent = text ? `${languageLabel(language)}: ${shortVersion(text)}` : '';
  label.classList.toggle('error', text === NOT_FOUND);
}

/** Shows the bottom panel's run pane with an empty output; the run panel owns it once it exists. */
function freshRunOutput(): HTMLElement {
  host('panel').classList.remove('collapsed');
  for (const pane of document.querySelectorAll<HTMLElement>('#panel .panel-pane')) {
    pane.classList.toggle('active', pane.id === 'pane-run');
  }
  const output = host('output');
  output.replaceChildren();
  return output;
}

// Lines end in a line break, as a run's output does, so that an empty one still shows.
function line(output: HTMLElement, text: string, cls?: string): void {
  output.append(el('span', { class: cls ?? null }, `${text}\n`));
}

export async function toolsReport(): Promise<void> {
  clearToolsCache();
  const envs: Env[] = [{ kind: 'windows', distro: '' }];
  try {
    if (machine.wsl) for (const distro of (await ListDistros()) ?? []) envs.push({ kind: 'wsl', distro });
  } catch {
    // Without WSL only Windows is reported.
  }
  const output = freshRunOutput();
  for (const env of envs) {
    line(output, `── ${envLabel(env)} ──`, 'muted');
    const tools = await toolsFor(env);
    for (const language of mainLanguages) {
      const found = tools[language] ?? '';
      line(output, `  ${languageLabel(language).padEnd(10)} ${found || '—'}`, found === NOT_FOUND ? 'err' : undefined);
    }
  }
  line(output, '', 'muted');
  line(output, 'Los comandos se configuran en settings.json → languages.<lang>.run / format / version', 'muted');
  await refreshToolLabel();
}

// The run pane: the output of the current run coloured by stream, file references that open
// the file at the line, and a one-line command prompt with its history.

import { exitLine, isAbsoluteReference, relativeReference, splitReferences, stripEscapes } from '../../base/runoutput';
import type { FileReference } from '../../base/runoutput';
import { hostTexts } from '../../base/machine';
import { envLabel, errorText } from '../../base/paths';
import { EffectiveEnv, JoinPath, RunCommand, RunFile, StopRun, WSLPath, onEvent } from '../../platform/bridge';
import type { Env, RunEvent } from '../../platform/types';
import { activeDocument, openDocument } from '../../editor/documents';
import type { Document } from '../../editor/documents';
import { el } from '../../ui/dom';
import { host } from '../../ui/hosts';
import { notify } from '../../ui/notify';
import { emit, on } from '../../workbench/events';
import { showRunPane } from '../../workbench/panel';
import { workbench } from '../../workbench/workbench';

/** Older output goes once the pane holds more than this many characters. */
export const OUTPUT_LIMIT = 400_000;
/** Closer than this to the end counts as following the output. */
const FOLLOW_SLACK_PX = 30;

let runFolder = '';
let runEnv: Env = workbench.env;
let running = false;
// A quick program can end before its start is answered: its exit must not be followed by a
// "running" that nothing would clear.
let exitsSeen = 0;
let outputLength = 0;
const commandHistory: string[] = [];
let historyAt = -1;

export function clearOutput(): void {
  host('output').replaceChildren();
  outputLength = 0;
}

export function appendOutput(text: string, kind: string): void {
  const output = host('output');
  const following = output.scrollHeight - output.scrollTop - output.clientHeight < FOLLOW_SLACK_PX;
  const span = el('span', { class: kind });
  for (const piece of splitReferences(text)) {
    if (!piece.ref) {
      span.append(piece.text);
      continue;
    }
    const ref = piece.ref;
    const link = el('a', { class: 'ref', href: '#' }, piece.text);
    link.addEventListener('click', (e) => {
      e.preventDefault();
      void openReference(ref);
    });
    span.append(link);
  }
  output.append(span);
  outputLength += text.length;
  while (outputLength > OUTPUT_LIMIT && output.firstChild) {
    outputLength -= output.firstChild.textContent?.length ?? 0;
    output.firstChild.remove();
  }
  if (following) output.scrollTop = output.scrollHeight;
}

async function openReference(ref: FileReference): Promise<void> {
  const column = ref.column !== undefined ? ref.column - 1 : 0;
  let path = ref.file.trim();
  if (path.startsWith('/') && !(runEnv.kind !== 'wsl' && hostTexts().posixPaths)) {
    if (runEnv.kind !== 'wsl') {
      notify(`Ruta Linux en entorno Windows: ${path}`);
      return;
    }
    path = await WSLPath(runEnv.distro, path);
  } else if (!isAbsoluteReference(path)) {
    path = await JoinPath(runFolder, relativeReference(path));
  }
  const doc = await openDocument(path, { line: ref.line, col: column, len: 0 });
  if (!doc) notify(`No se encontró ${path}`, 'error');
}

function setRunning(flag: boolean): void {
  running = flag;
  host('run-status').textContent = flag ? '● ejecutando…' : '';
  emit('running', flag);
}

async function effectiveEnv(path: string): Promise<Env> {
  try {
    return await EffectiveEnv(path, workbench.env);
  } catch {
    return workbench.env;
  }
}

const parentOf = (path: string) => path.slice(0, Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')));

export async function runActiveFile(doc: Document | null = activeDocument()): Promise<void> {
  if (!doc || doc.kind !== 'file') {
    notify('Abre un archivo para ejecutarlo.');
    return;
  }
  const language = doc.model.getLanguageId();
  showRunPane();
  clearOutput();
  runFolder = parentOf(doc.path);
  runEnv = await effectiveEnv(doc.path);
  const exits = exitsSeen;
  try {
    await RunFile(doc.path, language, workbench.env);
    if (exitsSeen === exits) setRunning(true);
  } catch (err) {
    appendOutput(`${errorText(err)}\n`, 'stderr');
  }
}

export async function runCommandLine(text: string): Promise<void> {
  showRunPane();
  runFolder = workbench.folder;
  if (!runFolder) {
    appendOutput('Abre una carpeta primero.\n', 'stderr');
    return;
  }
  runEnv = await effectiveEnv(runFolder);
  const exits = exitsSeen;
  try {
    await RunCommand(runFolder, text, workbench.env);
    if (exitsSeen === exits) setRunning(true);
  } catch (err) {
    appendOutput(`${errorText(err)}\n`, 'stderr');
  }
}

export async function stopCurrentRun(): Promise<void> {
  if (await StopRun()) appendOutput('\n■ Detenido\n', 'info');
}

function onRunEvent(event: RunEvent): void {
  if (event.stream === 'exit') {
    exitsSeen++;
    setRunning(false);
    appendOutput(exitLine(event.exitCode, event.millis), event.exitCode === 0 ? 'exit-ok' : 'exit-err');
    host('run-status').textContent = event.exitCode === 0 ? '✓ ok' : `✗ código ${event.exitCode}`;
    return;
  }
  appendOutput(stripEscapes(event.data), event.stream);
}

function showEnv(env: Env): void {
  if (!running) runEnv = env;
  host('cmd-prompt').textContent = `${env.kind === 'wsl' ? env.distro : hostTexts().prompt} $`;
  host('run-env').textContent = envLabel(env);
}

function onPromptKey(e: KeyboardEvent): void {
  const input = e.target as HTMLInputElement;
  if (e.key === 'Enter' && input.value.trim() !== '') {
    const text = input.value.trim();
    commandHistory.unshift(text);
    historyAt = -1;
    input.value = '';
    void runCommandLine(text);
  } else if (e.key === 'ArrowUp' && commandHistory.length > 0) {
    historyAt = Math.min(historyAt + 1, commandHistory.length - 1);
    input.value = commandHistory[historyAt]!;
    e.preventDefault();
  } else if (e.key === 'ArrowDown') {
    historyAt = Math.max(historyAt - 1, -1);
    input.value = historyAt < 0 ? '' : commandHistory[historyAt]!;
    e.preventDefault();
  } else if (e.key === 'c' && e.ctrlKey && !e.shiftKey && !e.altKey && running && input.selectionStart === 0
    && input.selectionEnd === 0) {
    e.preventDefault();
    void stopCurrentRun();
  }
}

export function setupRunPanel(): void {
  onEvent('run:event', onRunEvent);
  host('cmd-input').addEventListener('keydown', onPromptKey);
  host('tab-run').addEventListener('click', showRunPane);
  on('env', showEnv);
  showEnv(workbench.env);
}

export function focusPrompt(): void {
  showRunPane();
  host('cmd-input').focus();
}

// The about box: version, the machine's facts from SystemInfo, and a copyable report.

import { ListDistros, SystemInfo, Version, clipboardSetText } from '../../platform/bridge';
import { el } from '../../ui/dom';
import { aboutReport, diskKind, formatSize, uptimeText, usageClass, usageText, usedPercent } from './aboutinfo';
import logoUrl from '../../assets/logo.svg';
import { showModal } from '../../ui/modal';
import { notify, statusMessage } from '../../ui/notify';
import { dirName, errorText } from '../../base/paths';
import type { Info } from '../../platform/types';
import { registerCommand } from '../../workbench/commands';
import { workbench } from '../../workbench/workbench';

function bar(used: number, total: number): HTMLElement {
  const percent = usedPercent(used, total);
  const cls = usageClass(percent);
  return el(
    'div',
    { class: 'usage' },
    el('div', { class: 'usage-bar' }, el('div', { class: cls ? `usage-fill ${cls}` : 'usage-fill', style: `width:${percent}%` })),
    el('div', { class: 'usage-text muted' }, usageText(used, total)),
  );
}

function section(title: string, pairs: [string, Node | string][]): HTMLElement {
  return el(
    'section',
    { class: 'about-section' },
    el('h4', null, title),
    el('dl', null, pairs.flatMap(([k, v]) => [el('dt', null, k), el('dd', null, v)])),
  );
}

function body(info: Info, version: string, wslLine: HTMLElement): HTMLElement[] {
  const processor = `${info.cpu || '—'} · ${info.cores} hilos · ${info.arch}`;
  const disks = (info.disks ?? []).map((d): [string, Node] => {
    const extra = [d.fs, diskKind(d.kind)].filter(Boolean).join(' · ');
    return [`${d.path} ${d.label}`.trim(), el('div', null, bar(d.total - d.free, d.total), el('div', { class: 'muted small' }, extra))];
  });
  return [
    section('Sistema', [
      ['Sistema operativo', `${info.os} ${info.osVersion}`.trim()],
      ['Equipo', `${info.host} · ${info.user}`],
      ['Procesador', processor],
      ['Encendido hace', uptimeText(info.uptimeSec)],
      ['WSL', wslLine],
    ]),
    section('Memoria', [['RAM', bar(info.memTotal - info.memFree, info.memTotal)]]),
    section('Discos', disks),
    section('Talvoro', [
      ['Versión', `v${version}`],
      ['Proyectos abiertos', String(workbench.folders.length)],
      ['Memoria del proceso', `${formatSize(info.processMem)} (sin WebView2)`],
      ['Runtime · WebView2', `${info.runtimeVersion || '—'} · ${info.webView2 || '—'}`],
      ['Configuración', dirName(workbench.paths.settings)],
    ]),
  ];
}

export async function showAbout(): Promise<void> {
  const [version, info] = await Promise.all([
    Version().catch(() => '?'),
    SystemInfo().catch(() => null),
  ]);
  const wslLine = el('span', null, 'consultando…');
  const wsl = ListDistros().then(
    (names) => (names?.length ? names.join(', ') : 'no instalado'),
    () => 'no disponible',
  );
  void wsl.then((text) => {
    wslLine.textContent = text;
  });
  await showModal<void>((close) =>
    el(
      'div',
      { class: 'dialog tv-about' },
      el(
        'div',
        { class: 'about-head' },
        el('img', { src: logoUrl, alt: '', width: '48', height: '48' }),
        el('div', null,
          el('h2', null, 'Talvoro', el('span', { class: 'muted' }, ` v${version}`)),
          el('p', null, 'Editor de código con aires de IDE para Go, Java, PHP y Bash en Windows 11 y WSL.'),
          el('p', { class: 'muted small' }, 'Se ofrece tal cual, sin garantía de ningún tipo.'),
        ),
      ),
      info ? el('div', { class: 'about-body' }, body(info, version, wslLine)) : el('p', null, 'No se pudo leer la información del sistema.'),
      el(
        'div',
        { class: 'tv-dialog-buttons' },
        el('button', {
          onclick: () =>
            void wsl
              .then((text) => clipboardSetText(aboutReport(version, info, text)))
              .then(() => statusMessage('Información copiada'), (err) => notify(errorText(err), 'error')),
        }, 'Copiar información'),
        el('button', { class: 'primary', onclick: () => close() }, 'Cerrar'),
      ),
    ),
  );
}

export function setupAbout(): void {
  registerCommand('help.about', 'Acerca de talvoro', () => showAbout());
}

// Text of the about box: sizes, usage, uptime and the report copied to the clipboard.

import type { Info } from '../../platform/types';

const GB = 1024 ** 3;
const MB = 1024 ** 2;

export function formatSize(bytes: number): string {
  return bytes >= GB ? `${(bytes / GB).toFixed(1)} GB` : `${Math.round(bytes / MB)} MB`;
}

export function usedPercent(used: number, total: number): number {
  return total > 0 ? Math.round((used / total) * 100) : 0;
}

/** The fill class of a usage bar: "hi" from 90 %, "mid" from 75 %. */
export function usageClass(percent: number): string {
  return percent >= 90 ? 'hi' : percent >= 75 ? 'mid' : '';
}

export function usageText(used: number, total: number): string {
  const free = total - used;
  return `${formatSize(used)} usados de ${formatSize(total)} · ${formatSize(free)} libres (${usedPercent(used, total)} %)`;
}

export function uptimeText(seconds: number): string {
  const days = Math.floor(seconds / 86400);
  const hours = Math.floor((seconds % 86400) / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  const parts: string[] = [];
  if (days) parts.push(`${days} d`);
  if (days || hours) parts.push(`${hours} h`);
  parts.push(`${minutes} min`);
  return parts.join(' ');
}

const DISK_KINDS: Record<string, string> = { fixed: 'local', removable: 'extraíble', network: 'red', ram: 'RAM' };

export function diskKind(kind: string): string {
  return DISK_KINDS[kind] ?? '';
}

export function aboutReport(version: string, info: Info | null, wsl: string): string {
  if (!info) return `Talvoro v${version}`;
  const lines = [
    `Talvoro v${version}`,
    `${info.os} ${info.osVersion} (${info.arch})`,
    `CPU: ${info.cpu} (${info.cores} hilos)`,
    `RAM: ${formatSize(info.memFree)} libres de ${formatSize(info.memTotal)}`,
    'Discos:',
    ...(info.disks ?? []).map((d) => `  ${d.path} ${d.label} — ${formatSize(d.free)} libres de ${formatSize(d.total)}`),
    `WSL: ${wsl}`,
    `${info.runtimeVersion} · WebView2 ${info.webView2}`,
  ];
  return lines.join('\n');
}

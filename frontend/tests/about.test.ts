import assert from 'node:assert/strict';
import { test } from 'node:test';

import { aboutReport, formatSize, uptimeText, usageClass, usageText, usedPercent } from '../src/contrib/about/aboutinfo';

const GB = 1024 ** 3;

test('sizes, usage bars and uptime of the about box', () => {
  assert.equal(formatSize(GB), '1.0 GB');
  assert.equal(formatSize(GB - 1), '1024 MB');
  assert.equal(formatSize(1.5 * 1024 * 1024), '2 MB');
  assert.equal(usedPercent(95, 100), 95);
  assert.equal(usedPercent(5, 0), 0);
  assert.deepEqual([95, 90, 89, 75, 74].map(usageClass), ['hi', 'hi', 'mid', 'mid', '']);
  assert.equal(usageText(3 * GB, 4 * GB), '3.0 GB usados de 4.0 GB · 1.0 GB libres (75 %)');
  assert.equal(uptimeText(90061), '1 d 1 h 1 min');
  assert.equal(uptimeText(59), '0 min');
  assert.equal(uptimeText(3600), '1 h 0 min');
  assert.equal(uptimeText(86400 + 60), '1 d 0 h 1 min');
});

test('the copied report', () => {
  assert.equal(aboutReport('1.2.0', null, ''), 'Talvoro v1.2.0');
  const info = {
    os: 'Debian', osVersion: '12', arch: 'amd64', host: 'h', user: 'u', cpu: 'Xeon', cores: 2, uptimeSec: 1,
    memTotal: 4 * GB, memFree: GB, runtimeVersion: 'g++ 12', webView2: '—', processMem: 1,
    disks: [{ path: '/', label: 'root', fs: 'ext4', kind: 'fixed', total: 10 * GB, free: 5 * GB }],
  };
  assert.equal(aboutReport('1.2.0', info, 'Ubuntu, Debian'), [
    'Talvoro v1.2.0', 'Debian 12 (amd64)', 'CPU: Xeon (2 hilos)', 'RAM: 1.0 GB libres de 4.0 GB', 'Discos:',
    '  / root — 5.0 GB libres de 10.0 GB', 'WSL: Ubuntu, Debian', 'g++ 12 · WebView2 —',
  ].join('\n'));
});

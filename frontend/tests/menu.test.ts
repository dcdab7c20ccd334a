import assert from 'node:assert/strict';
import { test } from 'node:test';

import { registerCommand } from '../src/workbench/commands';
import { menuItems, registerMenuEntry } from '../src/workbench/menu';

test('a menu is put together when it opens: groups in order, rules between them, late commands included', () => {
  registerMenuEntry('t', { group: '2', order: 0, command: 't.late', icon: 'x' });
  registerMenuEntry('t', { group: '1', order: 1, command: 't.b', label: 'B' });
  registerMenuEntry('t', { group: '1', order: 0, command: 't.a' });
  registerMenuEntry('t', { group: '9', order: 0, label: 'Salir', run: () => {} });
  registerCommand('t.a', 'Título A', () => {});
  registerCommand('t.b', 'Título B', () => {});
  const labels = () => menuItems('t').map((i) => (i === '-' ? '-' : i.label));
  assert.deepEqual(labels(), ['Título A', 'B', '-', 'Salir']);
  registerCommand('t.late', 'Tarde', () => {});
  assert.deepEqual(labels(), ['Título A', 'B', '-', 'Tarde', '-', 'Salir']);
});

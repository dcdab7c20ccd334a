// The connection dialog: one form for every driver, server fields or a database file. The
// password typed goes straight to the back end, which protects it; it never stays in the page.

import { dirName, errorText } from '../../base/paths';
import { DBSaveConnection, DBTest, OpenFileDialog } from '../../platform/bridge';
import type { Conn } from '../../platform/types';
import { codicon, el } from '../../ui/dom';
import { nativeOrOwn, pickFile } from '../../ui/folderpicker';
import { showModal } from '../../ui/modal';
import { workbench } from '../../workbench/workbench';
import { connectTo, refreshNode, reloadConnections, renderDbTree } from './tree';
import { DRIVERS, db, driverInfo, treeKey } from './state';

const PARAM_HINTS: Record<Conn['driver'], string> = {
  mysql: 'tls=true&parseTime=true',
  postgres: 'sslmode=disable',
  sqlserver: 'encrypt=disable',
  sqlite: '_pragma=journal_mode(WAL)',
};

function field(label: string, input: HTMLElement, classes = ''): HTMLElement {
  return el('label', { class: `db-field ${classes}` }, el('span', null, label), input);
}

function textInput(placeholder = '', value = ''): HTMLInputElement {
  const input = el('input', { type: 'text', spellcheck: 'false', placeholder: placeholder || null });
  input.value = value;
  return input;
}

export async function editConnection(given: Partial<Conn> = {}): Promise<Conn | undefined> {
  const start: Partial<Conn> = { driver: 'mysql', host: 'localhost', ...given };
  const existing = !!start.id;
  const saved = await showModal<Conn>((close) => {
    const name = textInput('Mi base de datos', start.name);
    const driver = el('select', null, DRIVERS.map((d) => el('option', { value: d }, driverInfo[d].label)));
    driver.value = start.driver!;
    const groupList = el('datalist', { id: 'db-group-list' }, [...new Set(db.connectionList.map((c) => c.group).filter(Boolean))].map((g) => el('option', { value: g! })));
    const group = textInput('Sin grupo', start.group);
    group.setAttribute('list', 'db-group-list');
    const hostInput = textInput('', start.host);
    const port = textInput('', start.port ? String(start.port) : '');
    port.inputMode = 'numeric';
    const user = textInput('', start.user);
    const password = el('input', { type: 'password', autocomplete: 'new-password', placeholder: existing && start.hasPassword ? '•••••• (sin cambios)' : null });
    const database = textInput('', start.database);
    const file = textInput('C:\\ruta\\base.sqlite', start.file);
    const browse = el('button', { type: 'button', class: 'db-browse', title: 'Elegir archivo' }, codicon('folder'));
    const params = textInput('', start.params);
    const result = el('div', { class: 'db-test' });

    const form = el(
      'div',
      { class: 'db-form' },
      field('Nombre', name, 'full'),
      field('Tipo', driver, 'full'),
      field('Grupo', group, 'full'),
      groupList,
      field('Host', hostInput, 'server'),
      field('Puerto', port, 'server'),
      field('Usuario', user, 'server'),
      field('Contraseña', password, 'server'),
      field('Base de datos', database, 'server'),
      field('Archivo', el('div', { class: 'db-file-row' }, file, browse), 'lite full'),
      field('Parámetros', params, 'full'),
    );
    const kindChanged = () => {
      const d = driver.value as Conn['driver'];
      form.classList.toggle('is-lite', d === 'sqlite');
      port.placeholder = driverInfo[d].port ? String(driverInfo[d].port) : '';
      params.placeholder = PARAM_HINTS[d];
    };
    driver.addEventListener('change', kindChanged);
    kindChanged();

    browse.addEventListener('click', async () => {
      const folder = file.value.trim() ? dirName(file.value.trim()) : workbench.folder;
      try {
        const chosen = await nativeOrOwn(() => OpenFileDialog(folder), () => pickFile(folder));
        if (chosen) file.value = chosen;
      } catch (err) {
        result.className = 'db-test err';
        result.textContent = errorText(err);
      }
    });

    const conn = (): Conn => ({
      id: start.id ?? '',
      name: name.value.trim(),
      driver: driver.value as Conn['driver'],
      host: hostInput.value.trim(),
      port: Number.parseInt(port.value.trim(), 10) || 0,
      user: user.value.trim(),
      database: database.value.trim(),
      file: file.value.trim(),
      params: params.value.trim(),
      group: group.value.trim(),
      hasPassword: false,
      schemas: start.schemas ?? [],
    });
    // An existing connection edited with an empty box keeps the password it has.
    const keep = () => existing && password.value === '';
    const show = (text: string, kind: string) => {
      result.className = `db-test ${kind}`;
      result.textContent = text;
    };

    const test = async () => {
      show('Probando conexión…', 'muted');
      try {
        await DBTest(conn(), password.value, keep());
        show('✓ Conexión correcta', 'ok');
      } catch (err) {
        show(errorText(err), 'err');
      }
    };
    const save = async () => {
      try {
        const record = await DBSaveConnection(conn(), password.value, keep());
        password.value = '';
        close(record);
      } catch (err) {
        show(errorText(err), 'err');
      }
    };
    const dialog = el(
      'div',
      { class: 'dialog db-dialog' },
      el('h3', null, existing ? `Editar ${start.name ?? ''}` : 'Nueva conexión'),
      form,
      result,
      el(
        'div',
        { class: 'tv-dialog-buttons' },
        el('button', { type: 'button', class: 'db-test-button', onclick: () => void test() }, 'Probar conexión'),
        el('span', { class: 'spacer' }),
        el('button', { type: 'button', onclick: () => close() }, 'Cancelar'),
        el('button', { type: 'button', class: 'primary', onclick: () => void save() }, 'Guardar'),
      ),
    );
    dialog.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && e.target instanceof HTMLInputElement) {
        e.preventDefault();
        void save();
      }
    });
    queueMicrotask(() => name.focus());
    return dialog;
  });
  if (!saved) return undefined;
  // The back end closed the connection's session when it saved the new settings.
  db.connectedIds.delete(saved.id);
  await refreshNode(treeKey('c', saved.id));
  await reloadConnections();
  db.selectedKey = treeKey('c', saved.id);
  renderDbTree();
  await connectTo(saved.id);
  return saved;
}

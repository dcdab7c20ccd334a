// The database views against real databases: an SQLite file always, and the PostgreSQL and
// MariaDB servers that scripts/with_db_servers.sh starts when their addresses are in the
// environment. Connections are made through the dialog, tables browsed in the tree, SQL files
// run from the editor, results sorted, exported and edited, and the stored rows read back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFile, readdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { bareBridge, endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

// Values and names a careless client would turn into SQL of their own.
const HOSTILE = `x'); DROP TABLE items; -- "\\ \` ]] $$`;
const HOSTILE_TABLE = 'we"ird`t]able';

function sqlite(file, sql) {
  const script = 'import json,sqlite3,sys\nc=sqlite3.connect(sys.argv[1])\nr=c.execute(sys.argv[2]).fetchall()\nc.commit()\nprint(json.dumps(r))';
  return JSON.parse(execFileSync('python3', ['-c', script, file, sql]).toString());
}

const rowNamed = (page, name) => page.locator('#db-tree .db-row', { has: page.locator('.row-name', { hasText: new RegExp(`^${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`) }) });
const status = (page) => page.textContent('#db-status');

async function newConnection(page, fields) {
  await page.click('#view-database [data-cmd="db.new"]');
  await page.waitForSelector('#modal .db-dialog');
  await page.fill('#modal .db-field:has-text("Nombre") input', fields.name);
  await page.selectOption('#modal select', fields.driver);
  const set = async (label, value) => value !== undefined && page.fill(`#modal .db-field:has-text("${label}") input`, String(value));
  await set('Grupo', fields.group);
  await set('Host', fields.host);
  await set('Puerto', fields.port);
  await set('Usuario', fields.user);
  await set('Contraseña', fields.password);
  await set('Base de datos', fields.database);
  await set('Archivo', fields.file);
  await page.click('#modal button:has-text("Probar conexión")');
  await page.waitForSelector('#modal .db-test.ok, #modal .db-test.err');
  assert.equal(await page.textContent('#modal .db-test'), '✓ Conexión correcta');
  await page.click('#modal button.primary');
  await page.waitForSelector('#modal', { state: 'hidden' });
}

const SQL_FILES = {
  'alias.sql': 'select id, name as qty from items;\n',
  'q0.sql': 'select name from items;\n',
  'q1.sql': 'select * from items i join nokey n on 1 = 1;\n',
  'q2.sql': 'select * from nokey;\n',
  'batch.sql': "-- notes; here\ncreate table t2 (a int);\ninsert into t2 values (1), (2);\nselect * from t2;\nselect 'a;b' as x;\n" +
    'select * from missing_table;\nselect 1;\n',
};

/** Opens a SQL file of the project through quick open and links it to the connection. */
async function openSql(page, name, connection) {
  await page.keyboard.press('Control+P');
  await page.fill('#qp-input', name);
  await page.waitForFunction((n) => document.querySelector('#qp-list .qp-item .qp-label')?.textContent === n, name);
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => document.querySelector('.tab.active')?.textContent?.includes(n), name);
  await page.waitForSelector('#sb-db:not([hidden])');
  if (connection && !(await page.textContent('#sb-db')).includes(connection)) {
    await page.click('#sb-db');
    await page.fill('#qp-input', connection);
    await page.waitForFunction((c) => document.querySelector('#qp-list .qp-item .qp-label')?.textContent === c, connection);
    await page.keyboard.press('Enter');
    await page.waitForFunction((c) => document.querySelector('#sb-db')?.textContent === c, connection);
  }
}

async function runFile(page) {
  await page.evaluate(() => document.querySelector('#db-log').replaceChildren());
  await page.click('.monaco-editor .view-lines');
  await page.keyboard.press('Shift+F10');
  await page.waitForFunction(() => !document.querySelector('#tab-db')?.classList.contains('busy') && document.querySelector('#db-log .db-outcome:last-child:not(.muted)'));
}

const gridColumn = (page, c) => page.$$eval(`#db-grid tbody td[data-c="${c}"]`, (tds) => tds.map((td) => td.textContent));

async function editCellTo(page, ri, c, text) {
  await page.dblclick(`#db-grid td[data-ri="${ri}"][data-c="${c}"]`);
  await page.waitForSelector('#db-grid .db-cell-input');
  await page.fill('#db-grid .db-cell-input', text);
  await page.press('#db-grid .db-cell-input', 'Enter');
}

async function submit(page) {
  await page.click('#db-submit');
  await page.waitForFunction(() => /^editable · /.test(document.querySelector('#db-editinfo')?.textContent ?? ''));
}

describe('database views', { timeout: 300000 }, () => {
  let app;
  let browser;
  let page;
  let project;
  let dbFile;

  before(async () => {
    project = await tempDir('dbproject');
    dbFile = join(project, 'shop.sqlite');
    sqlite(dbFile, 'create table items (id integer primary key, name text, qty integer, note text default \'n/a\')');
    for (const [name, qty] of [['pear', '10'], ['fig', '9'], ['kiwi', null], ['apple', '100'], ['plum', '2']]) {
      sqlite(dbFile, `insert into items (name, qty) values ('${name}', ${qty ?? 'null'})`);
    }
    sqlite(dbFile, `create table "${HOSTILE_TABLE.replaceAll('"', '""')}" (id integer primary key, "co'l" text)`);
    sqlite(dbFile, 'create table nokey (a text)');
    sqlite(dbFile, 'create table notes (id integer primary key, body text)');
    sqlite(dbFile, `insert into notes values (1, '${'y'.repeat(70000)}')`);
    for (const [name, text] of Object.entries(SQL_FILES)) await writeFile(join(project, name), text);
    const state = { folders: [project], activeFolder: project, folder: project, env: { kind: 'windows', distro: '' } };
    app = await startServe([], { 'state.json': JSON.stringify(state) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
    await page.click('.act[data-view="database"]');
  });
  after(() => endSuite(browser, app, project));

  test('an SQLite file connects from the dialog, in its group, unfolded down to its tables', async () => {
    assert.equal(await page.textContent('#db-tree .db-empty-state p'), 'No hay conexiones.');
    await newConnection(page, { name: 'shop', driver: 'sqlite', file: dbFile, group: 'Local' });
    await rowNamed(page, 'Local').waitFor();
    // One attached database: it unfolds at once.
    await rowNamed(page, 'items').waitFor();
    assert.ok(await rowNamed(page, 'shop').evaluate((r) => r.classList.contains('db-on')));
    assert.equal(await rowNamed(page, 'shop').locator('.row-detail').textContent(), 'shop.sqlite');
    await rowNamed(page, 'items').locator('.twisty').dispatchEvent('mousedown');
    await rowNamed(page, 'id').waitFor();
    assert.ok(await rowNamed(page, 'id').evaluate((r) => r.classList.contains('db-pk')));
    // Collapsing the group hides its connection.
    await rowNamed(page, 'Local').locator('.twisty').dispatchEvent('mousedown');
    assert.equal(await rowNamed(page, 'shop').count(), 0);
    await rowNamed(page, 'Local').locator('.twisty').dispatchEvent('mousedown');
    await rowNamed(page, 'shop').waitFor();
  });

  test('a table opens in the grid, sorts by number with nulls last, and exports as CSV', async () => {
    await rowNamed(page, 'items').dblclick();
    await page.waitForSelector('#db-grid table.db-table');
    assert.match(await status(page), /^5 fila\(s\) · \d+ ms$/);
    assert.equal(await page.textContent('#db-editinfo'), 'editable · items');
    const qtyHeader = page.locator('#db-grid th[data-c="2"]');
    await qtyHeader.click();
    assert.deepEqual(await gridColumn(page, 2), ['2', '9', '10', '100', 'NULL']);
    await qtyHeader.click();
    assert.deepEqual(await gridColumn(page, 2), ['100', '10', '9', '2', 'NULL']);
    await qtyHeader.click();
    assert.deepEqual(await gridColumn(page, 2), ['2', '9', '10', '100', 'NULL']);

    sqlite(dbFile, "update items set note = 'a;b \"q\"' where name = 'fig'");
    await rowNamed(page, 'items').dblclick();
    await page.waitForFunction(() => document.querySelector('#db-grid td[data-c="3"]')?.textContent);
    await page.click('#db-export');
    await page.waitForSelector('#modal .picker');
    await page.click('#modal .tv-dialog-buttons button.primary');
    await page.waitForFunction(() => /^Exportado resultado\.csv$/.test(document.querySelector('#sb-msg')?.textContent ?? ''));
    const csv = await readFile(join(project, 'resultado.csv'), 'utf8');
    assert.ok(csv.startsWith('\uFEFFid,name,qty,note\r\n'), JSON.stringify(csv.slice(0, 40)));
    assert.ok(csv.includes('\r\n2,fig,9,"a;b ""q"""\r\n'), csv);
    assert.ok(csv.includes('3,kiwi,,n/a\r\n'), csv);
    assert.ok(!/[^\r]\n/.test(csv), 'every line ends with CRLF');
  });

  test('edits, added and deleted rows reach the file; hostile values and names are stored as typed', async () => {
    await editCellTo(page, 0, 1, HOSTILE);
    assert.equal(await page.textContent('#db-editinfo'), '1 cambio(s) sin enviar');
    // Editing back to the value read drops the change.
    await editCellTo(page, 1, 1, 'figs');
    await editCellTo(page, 1, 1, 'fig');
    assert.equal(await page.textContent('#db-editinfo'), '1 cambio(s) sin enviar');
    await page.click('#db-grid td[data-ri="4"][data-c="1"]');
    await page.keyboard.press('Delete');
    assert.ok(await page.locator('#db-grid tr.deleted').count());
    // Alt+Insert belongs to the grid while it has the focus: a new row with the first free column in edit.
    await page.keyboard.press('Alt+Insert');
    await page.waitForSelector('#db-grid tr.added .db-cell-input');
    await page.fill('#db-grid .db-cell-input', 'quince');
    await page.press('#db-grid .db-cell-input', 'Escape');
    await editCellTo(page, 5, 1, 'quince');
    assert.equal(await page.textContent('#db-editinfo'), '3 cambio(s) sin enviar');
    await submit(page);
    const rows = sqlite(dbFile, 'select id, name, qty, note from items order by id');
    assert.deepEqual(rows.map((r) => r[1]), [HOSTILE, 'fig', 'kiwi', 'apple', 'quince']);
    assert.deepEqual(rows.at(-1).slice(1), ['quince', null, 'n/a'], 'an untouched cell takes the column default');
    assert.equal(await page.locator('#db-grid tbody tr:not(.db-spacer)').count(), 5);

    await rowNamed(page, HOSTILE_TABLE).dblclick();
    await page.waitForFunction(() => /^editable · /.test(document.querySelector('#db-editinfo')?.textContent ?? ''));
    await page.click('#db-grid');
    await page.keyboard.press('Alt+Insert');
    await page.waitForSelector('#db-grid .db-cell-input');
    await page.fill('#db-grid .db-cell-input', HOSTILE);
    await page.press('#db-grid .db-cell-input', 'Control+Enter');
    await page.waitForFunction(() => document.querySelector('#db-grid td[data-ri="0"][data-c="1"]')?.textContent?.startsWith('x'));
    assert.deepEqual(sqlite(dbFile, `select "co'l" from "${HOSTILE_TABLE.replaceAll('"', '""')}"`), [[HOSTILE]]);
  });

  test('a result edits only as bare columns of one table with its key, and says why not', async () => {
    await openSql(page, 'alias.sql', 'shop');
    await runFile(page);
    await page.waitForFunction(() => document.querySelector('#db-editinfo')?.textContent?.startsWith('solo lectura'));
    assert.equal(await page.textContent('#db-editinfo'), 'solo lectura: «name as qty» no es una columna de items sin alias ni expresión');
    const cases = [
      ['q0.sql', 'solo lectura: el resultado no incluye la clave primaria (id)'],
      ['q1.sql', 'solo lectura: no es una consulta de una sola tabla'],
      ['q2.sql', 'solo lectura: la tabla no tiene clave primaria'],
    ];
    for (const [file, reason] of cases) {
      await openSql(page, file, 'shop');
      await page.evaluate(() => { document.querySelector('#db-editinfo').textContent = ''; });
      await runFile(page);
      await page.waitForFunction(() => document.querySelector('#db-editinfo')?.textContent);
      assert.equal(await page.textContent('#db-editinfo'), reason, file);
    }
    // Alt+Insert outside the grid is still the new-file command, whatever the grid holds.
    await page.click('.monaco-editor .view-lines');
    await page.keyboard.press('Alt+Insert');
    await page.waitForSelector('#modal h3');
    assert.match(await page.textContent('#modal h3'), /archivo/i);
    await page.keyboard.press('Escape');
  });

  test('a whole file runs statement by statement; a failure stops the batch and the log says why', async () => {
    await openSql(page, 'batch.sql', 'shop');
    await runFile(page);
    const outcomes = await page.$$eval('#db-log .db-outcome', (els) => els.map((e) => e.textContent));
    assert.equal(outcomes.length, 5);
    assert.match(outcomes[1], /^✓ 2 fila\(s\) afectada\(s\) · \d+ ms$/);
    assert.match(outcomes[3], /^✓ 1 fila\(s\) · \d+ ms$/);
    assert.match(outcomes[4], /^✗ .*missing_table/);
    assert.equal(await page.textContent('#db-tabs .db-tab.active'), 'Salida');
    // The CREATE refreshed the tree.
    await rowNamed(page, 't2').waitFor();
  });

  test('a cell cut for display opens in the viewer, never in the editor', async () => {
    await rowNamed(page, 'notes').dblclick();
    await page.waitForFunction(() => /^editable · notes$/.test(document.querySelector('#db-editinfo')?.textContent ?? ''));
    const cell = '#db-grid td[data-ri="0"][data-c="1"]';
    assert.equal(await page.textContent(cell), `${'y'.repeat(300)}…`);
    await page.dblclick(cell);
    await page.waitForSelector('#modal .db-value');
    assert.equal(await page.locator('#db-grid .db-cell-input').count(), 0);
    assert.match(await page.inputValue('#modal .db-value textarea'), /^y{1000,}… \(70000 caracteres\)$/);
    await page.click('#modal .db-value button.primary');
  });

  test('the console gets a generated SELECT that Ctrl+Enter runs; deleting the connection asks and keeps the console', async () => {
    await rowNamed(page, 'items').click({ button: 'right' });
    await page.locator('#ctxmenu .tv-menu-item', { hasText: 'Generar SELECT en la consola' }).click();
    await page.waitForFunction(() => document.querySelector('.monaco-editor .view-lines')?.textContent.replaceAll('\u00a0', ' ').includes('SELECT * FROM "items" LIMIT 100;'));
    assert.equal(await page.textContent('#sb-db'), 'shop');
    await page.evaluate(() => document.querySelector('#db-log').replaceChildren());
    await page.keyboard.press('Control+Enter');
    await page.waitForFunction(() => /^✓ 5 fila\(s\)/.test(document.querySelector('#db-log .db-outcome')?.textContent ?? ''));
    await page.waitForFunction(() => document.querySelector('#db-editinfo')?.textContent === 'editable · items');

    const consoles = async () => (await readdir(app.home, { recursive: true })).filter((f) => f.endsWith('.sql'));
    assert.equal((await consoles()).length, 1);
    await rowNamed(page, 'shop').locator('.row-name').click();
    await page.keyboard.press('Delete');
    await page.waitForSelector('#modal .tv-dialog-message');
    assert.equal(await page.textContent('#modal .tv-dialog-message'), '¿Eliminar "shop"? La consola .sql se conserva.');
    await page.click('#modal button.primary');
    await page.waitForSelector('#db-tree .db-empty-state');
    assert.equal((await consoles()).length, 1);
  });
});

// The servers the test script starts; without them (a bare run) this part is skipped.
const SERVERS = [
  {
    driver: 'postgres', env: 'PG', sleep: 'select pg_sleep(30);\n',
    quote: (n) => `"${n.replaceAll('"', '""')}"`,
    cli: (e, sql) => execFileSync('psql', ['-h', e.HOST, '-p', e.PORT, '-U', e.USER, '-d', e.DB, '-At', '-F', '\t', '-v', 'ON_ERROR_STOP=1', '-c', sql],
      { env: { ...process.env, PGPASSWORD: e.PASSWORD } }).toString(),
  },
  {
    driver: 'mysql', env: 'MY', sleep: 'select sleep(30);\n',
    quote: (n) => `\`${n.replaceAll('`', '``')}\``,
    cli: (e, sql) => execFileSync('mysql', ['-h', e.HOST, '-P', e.PORT, '-u', e.USER, e.DB, '-N', '-B', '-r', '-e', sql],
      { env: { ...process.env, MYSQL_PWD: e.PASSWORD } }).toString(),
  },
];

function serverEnv(tag) {
  const e = Object.fromEntries(['HOST', 'PORT', 'USER', 'PASSWORD', 'DB'].map((k) => [k, process.env[`TALVORO_TEST_${tag}_${k}`]]));
  return e.HOST ? e : null;
}

describe('database views on servers', { timeout: 300000, skip: !serverEnv('PG') && 'no database servers (run through scripts/with_db_servers.sh)' }, () => {
  let app;
  let browser;
  let page;
  let project;

  before(async () => {
    project = await tempDir('dbservers');
    for (const server of SERVERS) {
      const e = serverEnv(server.env);
      const t = server.quote(HOSTILE_TABLE);
      const col = server.quote("co'l");
      server.cli(e, `drop table if exists ${t}; create table ${t} (id int primary key, ${col} varchar(200), n int);` +
        ` insert into ${t} values (1, 'a', 10), (2, 'b', 9), (3, null, null);`);
      await writeFile(join(project, `sleep_${server.driver}.sql`), server.sleep);
    }
    serverEnv('PG') && SERVERS[0].cli(serverEnv('PG'), 'create schema if not exists s1; create schema if not exists s2;');
    const state = { folders: [project], activeFolder: project, folder: project, env: { kind: 'windows', distro: '' } };
    app = await startServe([], { 'state.json': JSON.stringify(state) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
    await page.click('.act[data-view="database"]');
  });
  after(() => endSuite(browser, app, project));

  for (const server of SERVERS) {
    test(`${server.driver}: connect from the dialog, browse, edit with hostile values, and stop a long query`, async () => {
      const e = serverEnv(server.env);
      await newConnection(page, { name: `${server.driver}-conn`, driver: server.driver, host: e.HOST, port: e.PORT, user: e.USER, password: e.PASSWORD, database: e.DB });
      // The current schema unfolds by itself down to its tables.
      await rowNamed(page, HOSTILE_TABLE).waitFor();
      const stored = await readdir(app.configDir);
      for (const name of stored) {
        const text = await readFile(join(app.configDir, name), 'utf8').catch(() => '');
        assert.ok(!text.includes(e.PASSWORD), `${name} holds the password in the clear`);
      }

      await rowNamed(page, HOSTILE_TABLE).dblclick();
      await page.waitForFunction(() => /^editable · /.test(document.querySelector('#db-editinfo')?.textContent ?? ''));
      await page.locator('#db-grid th[data-c="2"]').click();
      assert.deepEqual(await gridColumn(page, 2), ['9', '10', 'NULL']);
      await editCellTo(page, 0, 1, HOSTILE);
      await page.click('#db-grid');
      await page.keyboard.press('Alt+Insert');
      await page.waitForSelector('#db-grid .db-cell-input');
      await page.press('#db-grid .db-cell-input', 'Shift+Tab');
      await page.fill('#db-grid .db-cell-input', '7');
      await page.press('#db-grid .db-cell-input', 'Enter');
      await submit(page);
      const rows = server.cli(e, `select id, coalesce(${server.quote("co'l")}, '<null>') from ${server.quote(HOSTILE_TABLE)} order by id`);
      assert.equal(rows, `1\ta\n2\t${HOSTILE}\n3\t<null>\n7\t<null>\n`);

      await openSql(page, `sleep_${server.driver}.sql`, `${server.driver}-conn`);
      await page.click('.monaco-editor .view-lines');
      await page.keyboard.press('Control+Enter');
      await page.waitForSelector('#tab-db.busy');
      const started = Date.now();
      await page.click('#db-stop');
      await page.waitForSelector('#tab-db:not(.busy)', { timeout: 15000 });
      assert.ok(Date.now() - started < 15000);
      assert.match(await page.textContent('#db-log .db-outcome'), /^✗ /);
      // Edited with the password box left empty, the stored password still logs in.
      await rowNamed(page, `${server.driver}-conn`).locator('.row-name').click({ button: 'right' });
      await page.locator('#ctxmenu .tv-menu-item', { hasText: 'Editar conexión…' }).click();
      await page.waitForSelector('#modal .db-dialog');
      assert.equal(await page.getAttribute('#modal input[type="password"]', 'placeholder'), '•••••• (sin cambios)');
      await page.click('#modal button:has-text("Probar conexión")');
      await page.waitForSelector('#modal .db-test.ok, #modal .db-test.err');
      assert.equal(await page.textContent('#modal .db-test'), '✓ Conexión correcta');
      await page.click('#modal button.primary');
      await page.waitForSelector('#modal', { state: 'hidden' });
      // Saved, it connects again and unfolds.
      await page.waitForFunction((n) => document.querySelector('#sb-msg')?.textContent === `Conectado a ${n}`, `${server.driver}-conn`);
      await rowNamed(page, HOSTILE_TABLE).waitFor();
      assert.ok(await rowNamed(page, `${server.driver}-conn`).evaluate((r) => r.classList.contains('db-on')));
      // Folded again, so the next server's table of the same name is the only one in sight.
      await rowNamed(page, `${server.driver}-conn`).locator('.twisty').dispatchEvent('mousedown');
      await rowNamed(page, HOSTILE_TABLE).waitFor({ state: 'detached' });
    });
  }

  test('postgres: the schema filter shows the chosen schemas and refuses to hide them all', async () => {
    const conn = rowNamed(page, 'postgres-conn');
    await conn.locator('.twisty').dispatchEvent('mousedown');
    await rowNamed(page, 'public').waitFor();
    await conn.locator('.db-count').click();
    await page.waitForSelector('.db-popup');
    const total = await page.locator('.db-popup .db-schema-list .db-schema').count();
    await page.click('.db-popup .db-schema-all input');
    assert.equal(await page.locator('.db-popup .db-schema-list input:checked').count(), 0);
    await page.keyboard.press('Escape');
    await page.waitForSelector('.toast', { hasText: 'Debe quedar al menos un esquema visible.' });
    await conn.locator('.db-count').click();
    await page.waitForSelector('.db-popup');
    await page.click('.db-popup .db-schema-all input');
    for (const name of ['public', 's1']) await page.locator('.db-popup .db-schema-list .db-schema', { hasText: new RegExp(`^${name}$`) }).locator('input').check();
    await page.mouse.click(5, 5);
    await page.waitForFunction((t) => [...document.querySelectorAll('#db-tree .db-count')].some((b) => b.textContent === `2 de ${t}`), total);
    assert.equal(await rowNamed(page, 's1').count(), 1);
    assert.equal(await rowNamed(page, 's2').count(), 0);
  });
});

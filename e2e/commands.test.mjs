// Commands, key chords and quick open against the real back end.
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { endSuite, launchBrowser, openPage, startServe, tempDir } from './harness.mjs';

// The commands of the areas built so far, in the order of the action list, on a Linux host
// without wsl.exe.
const TITLES = [
  'Abrir carpeta…', 'Cerrar carpeta', 'Abrir archivo…', 'Nuevo archivo…',
  'Nueva carpeta…', 'Guardar', 'Guardar todo', 'Guardar como…', 'Cerrar pestaña', 'Cerrar todas las pestañas',
  'Cerrar las demás pestañas', 'Pestaña siguiente', 'Pestaña anterior', 'Ir a archivo…', 'Buscar acción…',
  'Buscar en todo', 'Archivos recientes…', 'Ir a símbolo del archivo…', 'Ir a línea…', 'Buscar en archivos',
  'Reemplazar en archivos', 'Buscar en archivo', 'Ejecutar archivo actual', 'Detener ejecución',
  'Ejecutar comando en el entorno…', 'Mostrar/ocultar panel de ejecución', 'Limpiar salida', 'Formatear código', 'Rodear con…', 'Insertar snippet / live template…', 'Comentar línea',
  'Seleccionar todas las coincidencias', 'Cambiar lenguaje del archivo…', 'Cambiar indentación…',
  'Alternar fin de línea LF/CRLF', 'Mostrar proyecto', 'Mostrar búsqueda', 'Mostrar snippets', 'Mostrar/ocultar barra lateral',
  'Vista previa de Markdown (editor / dividido / vista previa)',
  'Alternar ajuste de línea', 'Aumentar fuente', 'Reducir fuente', 'Restablecer fuente', 'Refrescar árbol',
  'Contraer árbol', 'Seleccionar archivo en el árbol', 'Git: Commit (vista de control de versiones)', 'Git: Commit',
  'Git: Commit y push', 'Git: Push', 'Git: Pull', 'Git: Fetch', 'Git: Ramas…', 'Git: Historial del repositorio',
  'Git: Historial del archivo actual', 'Git: Comparar archivo actual con HEAD', 'Git: Revertir archivo actual…',
  'Git: Operaciones…', 'Git: Refrescar estado', 'Agentes IA: mostrar/ocultar', 'Agentes IA: iniciar agente…',
  'Agentes IA: mencionar archivo actual', 'Agentes IA: enviar selección', 'Base de datos: mostrar conexiones',
  'Base de datos: nueva conexión…', 'Base de datos: abrir consola…',
  'Base de datos: ejecutar sentencia o selección (Ctrl+Enter)', 'Base de datos: ejecutar todo el archivo SQL',
  'Base de datos: detener consulta', 'Base de datos: cambiar conexión del archivo SQL…',
  'Base de datos: mostrar resultados', 'Base de datos: refrescar', 'Base de datos: desconectar',
  'Terminal integrada', 'Nueva terminal integrada',
  'Abrir terminal externa',
  'Seleccionar entorno…', 'Detectar herramientas (go, java, php, node, bash)',
  'Abrir configuración (settings.json)', 'Ver configuración por defecto', 'Cambiar tema…',
  'Editar snippets de usuario (snippets.json)', 'Atajos de teclado', 'Acerca de talvoro',
  'Servidores de lenguaje (LSP)…', 'Reiniciar servidores de lenguaje', 'Ver log del servidor de lenguaje',
  'Instalar gopls en el entorno actual', 'Instalar intelephense en el entorno actual', 'Ir a declaración',
  'Ir a implementación', 'Buscar usos', 'Documentación rápida', 'Siguiente problema',
  'Buscar en esta carpeta…',
];

describe('commands and keys', { timeout: 180000 }, () => {
  let app;
  let browser;
  let page;
  let project;

  const overlay = async () => {
    await page.waitForSelector('#overlay:not([hidden])');
    return page.evaluate(() => {
      const input = document.querySelector('#qp-input');
      return { value: input.value, placeholder: input.placeholder };
    });
  };
  const closeOverlay = async () => {
    await page.keyboard.press('Escape');
    await page.waitForSelector('#overlay', { state: 'hidden' });
  };
  const itemLabels = () => page.$$eval('#qp-list .qp-item .qp-label', (els) => els.map((e) => e.textContent));
  const activeTab = () => page.textContent('#tabs .tab.active .tab-name');
  const focusEditor = async () => {
    await page.click('#editor .view-lines');
  };

  before(async () => {
    project = await tempDir('cmds');
    await mkdir(join(project, 'pkg', 'util'), { recursive: true });
    const lines = Array.from({ length: 30 }, (_, i) => `// line ${i + 1}`);
    await writeFile(join(project, 'main.go'), `package main\n${lines.join('\n')}\n`);
    await writeFile(join(project, 'pkg', 'util', 'strings.go'), 'package util\n');
    await writeFile(join(project, 'notes.txt'), 'uno\n');
    // A one-pixel PNG.
    await writeFile(join(project, 'logo.png'), Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64'));
    const state = {
      folders: [project], activeFolder: project, folder: project, env: { kind: 'windows', distro: '' },
      openFiles: [join(project, 'notes.txt'), join(project, 'main.go')], active: join(project, 'main.go'), recent: [project],
    };
    app = await startServe([], { 'state.json': JSON.stringify(state) });
    browser = await launchBrowser();
    page = await openPage(browser, app);
  });
  after(() => endSuite(browser, app, project));

  test('quick open with ">" lists every command of the built areas, in table order, with its first chord', async () => {
    await focusEditor();
    await page.keyboard.press('Control+Shift+A');
    assert.equal((await overlay()).value, '>');
    assert.deepEqual(await itemLabels(), TITLES);
    const keys = await page.$$eval('#qp-list .qp-item', (els) => els.map((e) => e.querySelector('.qp-key')?.textContent ?? ''));
    assert.equal(keys[TITLES.indexOf('Abrir carpeta…')], 'Ctrl+K Ctrl+O');
    assert.equal(keys[TITLES.indexOf('Ir a archivo…')], 'Ctrl+Shift+N');
    await page.fill('#qp-input', '>tema');
    await page.waitForFunction(() => document.querySelector('#qp-list .qp-item .qp-label')?.textContent === 'Cambiar tema…');
    await closeOverlay();
  });

  test('key chords reach their commands; Ctrl+K pairs need both halves', async () => {
    const cases = [
      ['Control+P', { value: '', placeholder: 'Archivo · >acción · :línea · @símbolo · #texto' }],
      ['Control+Shift+N', { value: '', placeholder: 'Archivo · >acción · :línea · @símbolo · #texto' }],
      ['Control+Shift+P', { value: '>', placeholder: 'Archivo · >acción · :línea · @símbolo · #texto' }],
      ['Control+E', { value: '', placeholder: 'Archivos recientes' }],
      ['Control+Alt+E', { value: '', placeholder: 'Entorno para ejecutar, formatear y terminal' }],
      ['Control+J', { value: '', placeholder: 'Snippets de Go (escribe el prefijo)' }],
      ['Control+Alt+T', { value: '', placeholder: 'Rodear con…' }],
    ];
    for (const [chord, expected] of cases) {
      await focusEditor();
      await page.keyboard.press(chord);
      assert.deepEqual(await overlay(), expected, chord);
      await closeOverlay();
    }

    // Ctrl+K Ctrl+O: the folder dialog, which in a browser is the page's own picker.
    await focusEditor();
    await page.keyboard.press('Control+K');
    await page.keyboard.press('Control+O');
    await page.waitForSelector('#modal .picker');
    assert.equal(await page.textContent('#modal h3'), ' Abrir carpeta');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#modal', { state: 'hidden' });

    // Ctrl+K Ctrl+S is no pair: nothing is saved, the tab stays modified.
    await focusEditor();
    await page.keyboard.type('x');
    await page.keyboard.press('Control+K');
    await page.keyboard.press('Control+S');
    await page.waitForTimeout(300);
    assert.equal(await page.$eval('#tabs .tab.active', (e) => e.classList.contains('dirty')), true);
    await page.keyboard.press('Control+S');
    await page.waitForFunction(() => !document.querySelector('#tabs .tab.active').classList.contains('dirty'));
    assert.match(await readFile(join(project, 'main.go'), 'utf8'), /x/);

    await page.keyboard.press('Alt+1');
    assert.equal(await page.$eval('#sidebar', (e) => e.classList.contains('collapsed')), true);
    await page.keyboard.press('Alt+1');
    assert.equal(await page.$eval('#sidebar', (e) => e.classList.contains('collapsed')), false);

    await page.keyboard.press('Control+Alt+S');
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent === 'settings.json');
    await page.keyboard.press('Control+F4');
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent === 'main.go');
  });

  test('two taps of Shift open "Buscar en todo"; Shift used as a modifier is no tap', async () => {
    await focusEditor();
    await page.keyboard.press('Shift');
    await page.keyboard.press('Shift');
    assert.equal((await overlay()).value, '');
    await closeOverlay();

    await focusEditor();
    await page.keyboard.press('Shift');
    await page.keyboard.press('Shift+ArrowLeft');
    await page.keyboard.press('Shift');
    await page.waitForTimeout(100);
    assert.equal(await page.isHidden('#overlay'), true);
  });

  test('terminals keep their keys except the pass-through list; inputs keep Alt+Arrow; F5 never reloads', async () => {
    await page.evaluate(() => {
      window.stillHere = true;
      const fake = document.createElement('div');
      fake.className = 'xterm';
      fake.innerHTML = '<textarea id="fake-term"></textarea>';
      document.body.append(fake);
      const area = document.createElement('textarea');
      area.id = 'fake-area';
      const input = document.createElement('input');
      input.id = 'fake-input';
      document.body.append(area, input);
      window.seen = [];
      fake.addEventListener('keydown', (e) => {
        if (!['Control', 'Shift', 'Alt'].includes(e.key)) window.seen.push(`${e.key}:${e.defaultPrevented}`);
      });
    });
    assert.equal(await activeTab(), 'main.go');
    await page.focus('#fake-term');
    await page.keyboard.press('Control+S');
    await page.keyboard.press('Control+Shift+A');
    assert.equal((await overlay()).value, '>');
    await closeOverlay();
    await page.focus('#fake-term');
    await page.keyboard.press('Control+Tab');
    assert.equal(await activeTab(), 'notes.txt');
    assert.deepEqual(await page.evaluate(() => window.seen), ['S:false']);

    await page.focus('#fake-input');
    await page.keyboard.press('Alt+ArrowLeft');
    assert.equal(await activeTab(), 'notes.txt');
    await page.focus('#fake-area');
    await page.keyboard.press('Alt+ArrowLeft');
    assert.equal(await activeTab(), 'main.go');

    await page.keyboard.press('F5');
    await page.keyboard.press('Control+Shift+R');
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.stillHere), true);
  });

  test('the recent files leave out the active document; after ">" typing goes on after it', async () => {
    await page.click('#tabs .tab:has-text("notes.txt")');
    await page.click('#tabs .tab:has-text("main.go")');
    await focusEditor();
    await page.keyboard.press('Control+E');
    await overlay();
    await page.waitForSelector('#qp-list .qp-item');
    assert.deepEqual(await itemLabels(), ['notes.txt', 'settings.json']);
    await closeOverlay();
    await focusEditor();
    await page.keyboard.press('Control+P');
    await overlay();
    await page.waitForSelector('#qp-list .qp-item');
    assert.deepEqual(await itemLabels(), ['notes.txt', 'settings.json']);
    await closeOverlay();

    for (const chord of ['Control+Shift+P', 'Control+Shift+A']) {
      await focusEditor();
      await page.keyboard.press(chord);
      await overlay();
      await page.keyboard.type('tema');
      assert.equal(await page.inputValue('#qp-input'), '>tema', chord);
      await page.waitForFunction(() => document.querySelector('#qp-list .qp-item .qp-label')?.textContent === 'Cambiar tema…');
      await closeOverlay();
    }
  });

  test('an image opens in a tab of its own', async () => {
    await focusEditor();
    await page.keyboard.press('Control+P');
    await overlay();
    await page.keyboard.type('logo');
    await page.waitForFunction(() => document.querySelector('#qp-list .qp-item .qp-label')?.textContent === 'logo.png');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent === 'logo.png');
    await page.click('#tabs .tab:has-text("main.go")');
  });

  test('quick open finds a file, a line, a symbol and a text search', async () => {
    await focusEditor();
    await page.keyboard.press('Control+P');
    await overlay();
    await page.fill('#qp-input', 'strgo');
    await page.waitForFunction(() => document.querySelector('#qp-list .qp-item .qp-label')?.textContent === 'strings.go');
    assert.equal(await page.textContent('#qp-list .qp-item .qp-detail'), 'pkg/util');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#tabs .tab.active .tab-name')?.textContent === 'strings.go');

    await page.click('#tabs .tab:has-text("main.go")');
    await page.keyboard.press('Control+P');
    await overlay();
    for (const [text, label] of [[':12,5', 'Ir a la línea 12, columna 5'], [':x', 'Escribe un número de línea'],
      ['@', 'Ir a símbolo en el archivo'], ['#hola', 'Buscar "hola" en archivos']]) {
      await page.fill('#qp-input', text);
      await page.waitForFunction((l) => document.querySelector('#qp-list .qp-item .qp-label')?.textContent === l, label);
    }
    await page.fill('#qp-input', ':12,5');
    await page.waitForFunction(() => document.querySelector('#qp-list .qp-label')?.textContent.includes('12'));
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#sb-pos')?.textContent === 'Ln 12, Col 5');
  });

  test('the editor has its extra key rules and the context entries of the registered commands', async () => {
    await page.click('#tabs .tab:has-text("notes.txt")');
    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('Control+D');
    await page.keyboard.press('Control+S');
    await page.waitForFunction(() => !document.querySelector('#tabs .tab.active').classList.contains('dirty'));
    assert.equal(await readFile(join(project, 'notes.txt'), 'utf8'), 'uno\nuno\n');

    await page.click('#editor .view-lines', { button: 'right' });
    const menu = page.locator('.monaco-menu .action-label');
    await menu.first().waitFor();
    const labels = await menu.allTextContents();
    for (const label of ['Ejecutar archivo', 'Formatear código', 'Rodear con…', 'Insertar snippet…', 'Git: Comparar con HEAD',
      'Git: Historial del archivo']) assert.ok(labels.includes(label), label);
    // The editor library's own entries speak Spanish too.
    for (const label of ['Cortar', 'Copiar', 'Paleta de comandos']) assert.ok(labels.includes(label), `${label} in ${labels.join('|')}`);
    await page.keyboard.press('Escape');

    await page.click('#editor .view-lines');
    await page.keyboard.press('Control+F');
    await page.waitForSelector('.find-widget.visible');
    assert.equal(await page.getAttribute('.find-widget textarea', 'placeholder'), 'Buscar');
    await page.keyboard.press('Escape');
  });

  test('a busy refresh button ignores a second click', async () => {
    await page.evaluate(() => {
      window.listings = 0;
      const send = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (data, ...rest) {
        if (typeof data === 'string' && data.includes('"op":"ListDir"')) window.listings++;
        send.call(this, data, ...rest);
      };
    });
    const refresh = '#view-explorer [data-cmd="explorer.refresh"]';
    // The text search of quick open left the search view in front.
    if (!(await page.isVisible(refresh))) await page.click('#activitybar [data-view="explorer"]');
    await page.click(refresh);
    assert.equal(await page.$eval(refresh, (b) => b.classList.contains('busy')), true);
    await page.waitForSelector(`${refresh}:not(.busy)`);
    const once = await page.evaluate(() => window.listings);
    assert.ok(once > 0);
    await page.click(refresh);
    await page.click(refresh);
    await page.waitForSelector(`${refresh}:not(.busy)`);
    assert.equal(await page.evaluate(() => window.listings), 2 * once);
  });

  test('the frame holds only what the areas registered, and its status items run their commands', async () => {
    assert.deepEqual(await page.$$eval('#activitybar [data-view]', (els) => els.map((e) => [e.dataset.view, e.title])), [
      ['explorer', 'Proyecto (Alt+1)'], ['search', 'Buscar en archivos (Ctrl+Shift+F)'],
      ['git', 'Control de versiones (Alt+0)'], ['database', 'Base de datos'], ['snippets', 'Snippets'],
    ]);
    assert.deepEqual(await page.$$eval('#sidebar > .view', (els) => els.map((e) => e.id)), [
      'view-explorer', 'view-search', 'view-git', 'view-database', 'view-snippets',
    ]);
    // Nothing on screen names a command that does not exist (no WSL on this host).
    const shown = await page.$$eval('[data-cmd]', (els) => els.filter((e) => e.checkVisibility()).map((e) => e.dataset.cmd));
    assert.ok(!shown.includes('folder.openWSL'), shown.join(', '));
    assert.ok(['run.file', 'terminal.toggle', 'agents.toggle'].every((c) => shown.includes(c)), shown.join(', '));
    assert.deepEqual(await page.$$eval('#statusbar .sb-item', (els) => els.map((e) => e.id)), [
      'sb-env', 'sb-git', 'sb-tool', 'sb-msg', 'sb-db', 'sb-problems', 'sb-lsp', 'sb-pos', 'sb-indent', 'sb-eol', 'sb-enc', 'sb-lang',
    ]);
    await page.click('#sb-pos');
    await page.waitForSelector('.quick-input-widget', { state: 'visible' });
    await page.keyboard.press('Escape');
    await page.waitForSelector('.quick-input-widget', { state: 'hidden' });
    await page.click('#tb-menu');
    const entries = () => page.$$eval('#ctxmenu .tv-menu-item', (els) => els.map((e) => e.textContent));
    assert.ok(!(await entries()).some((t) => t.includes('Git')));
    await page.evaluate(() => document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
  });

  test('a data-cmd element inside rendered file content runs nothing', async () => {
    await page.evaluate(() => {
      const rendered = document.createElement('div');
      rendered.className = 'tv-rendered';
      rendered.innerHTML = '<button id="evil" data-cmd="help.about">x</button>';
      document.querySelector('#editor-host').append(rendered);
    });
    await page.click('#evil', { force: true });
    await page.waitForTimeout(300);
    assert.equal(await page.isHidden('#modal'), true);
    // The same element outside rendered content does run.
    await page.evaluate(() => document.body.append(document.querySelector('#evil')));
    await page.click('#evil', { force: true });
    await page.waitForSelector('#modal .tv-about');
    await page.click('#modal button.primary');
    await page.waitForSelector('#modal', { state: 'hidden' });
  });
});

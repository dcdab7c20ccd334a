import assert from 'node:assert/strict';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';
import { edge, graphOf, layerViolations, type Graph } from './layering';

// Imports that may break the layering, each with what removes it: none today. A new breach
// fails the check; an entry whose import is gone must leave the list.
const KNOWN: [from: string, to: string, why: string][] = [];

const root = fileURLToPath(new URL('..', import.meta.url));

test('the page imports only downwards, between its areas never, and in no cycle', async () => {
  const built = await esbuild.build({
    absWorkingDir: root,
    entryPoints: ['src/main.ts'],
    bundle: true,
    write: false,
    metafile: true,
    outdir: 'layers-out',
    format: 'esm',
    packages: 'external',
    logLevel: 'silent',
    loader: { '.css': 'empty', '.svg': 'empty', '.png': 'empty', '.ttf': 'empty', '.woff': 'empty', '.woff2': 'empty' },
  });
  const graph = graphOf(built.metafile.inputs);
  assert.ok(graph.size > 40, `only ${graph.size} modules reached from main.ts`);
  assert.deepEqual(layerViolations(graph, new Set(KNOWN.map(([from, to]) => edge(from, to)))), []);
});

test('the layering rules catch upward imports, imports across areas, cycles and stale exceptions', () => {
  const g = (edges: [string, string][]): Graph => {
    const graph: Graph = new Map();
    for (const [from, to] of edges) {
      graph.set(from, [...(graph.get(from) ?? []), to]);
      if (!graph.has(to)) graph.set(to, []);
    }
    return graph;
  };
  const a = 'src/base/a.ts';
  const b = 'src/base/b.ts';
  const ui = 'src/ui/w.ts';
  const x = 'src/contrib/x/x.ts';
  const y = 'src/contrib/y/y.ts';
  const cases: [name: string, edges: [string, string][], known: string[], problems: string[]][] = [
    ['downwards is fine', [['src/main.ts', x], [x, ui], [ui, a], [a, b]], [], []],
    ['upward', [[a, ui]], [], [`${edge(a, ui)}: imports a higher layer`]],
    ['across areas', [[x, y]], [], [`${edge(x, y)}: one contrib area imports another`]],
    ['outside the layers', [['src/loose.ts', a]], [], ['src/loose.ts is outside the layer folders (base, platform, ui, workbench, editor, contrib/<area>)']],
    ['contrib file outside an area', [['src/contrib/loose.ts', a]], [], ['src/contrib/loose.ts is outside the layer folders (base, platform, ui, workbench, editor, contrib/<area>)']],
    ['cycle in one layer', [[a, b], [b, a]], [], [`import cycle: ${a} -> ${b} -> ${a}`]],
    ['known edge lets a cycle and an upward import through', [[a, ui], [ui, a]], [edge(a, ui)], []],
    ['stale exception', [[ui, a]], [edge(a, ui)], [`${edge(a, ui)} is allowed but no longer needed: take it off the list`]],
  ];
  for (const [name, edges, known, problems] of cases) assert.deepEqual(layerViolations(g(edges), new Set(known)), problems, name);
});

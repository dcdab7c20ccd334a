// The page's import rules: base < platform < ui < workbench < editor < contrib, each folder
// importing only its own layer or lower ones, the areas under contrib/ never importing each
// other, and no import cycles. main.ts sits above them all. The graph comes from esbuild's
// metafile, so it holds the imports that reach the bundle: `import type` lines are erased
// before esbuild sees them and are not checked.

export const LAYERS = ['base', 'platform', 'ui', 'workbench', 'editor', 'contrib'] as const;

/** Import edges as "from -> to", paths relative to the page's root folder (src/...). */
export type Graph = Map<string, string[]>;

export const edge = (from: string, to: string): string => `${from} -> ${to}`;

interface Place {
  rank: number;
  area?: string;
}

function placeOf(file: string): Place | undefined {
  if (file === 'src/main.ts') return { rank: LAYERS.length };
  const parts = file.split('/');
  const rank = LAYERS.indexOf(parts[1] as (typeof LAYERS)[number]);
  if (parts[0] !== 'src' || rank < 0 || parts.length < 3) return undefined;
  if (LAYERS[rank] === 'contrib') return parts.length < 4 ? undefined : { rank, area: parts[2] };
  return { rank };
}

/** The page's own script modules and their imports of one another, from an esbuild metafile. */
export function graphOf(inputs: Record<string, { imports: { path: string; external?: boolean }[] }>): Graph {
  const own = (path: string) => path.startsWith('src/') && path.endsWith('.ts');
  const graph: Graph = new Map();
  for (const [file, input] of Object.entries(inputs)) {
    if (!own(file)) continue;
    graph.set(file, [...new Set(input.imports.filter((i) => !i.external && own(i.path)).map((i) => i.path))]);
  }
  return graph;
}

/** Every breach of the rules in the graph, minus the edges `known` lets through; also each known edge that no longer exists. */
export function layerViolations(graph: Graph, known: ReadonlySet<string>): string[] {
  const problems: string[] = [];
  const used = new Set<string>();
  for (const [from, targets] of graph) {
    const source = placeOf(from);
    if (!source) {
      problems.push(`${from} is outside the layer folders (${LAYERS.join(', ')}/<area>)`);
      continue;
    }
    for (const to of targets) {
      const target = placeOf(to);
      if (!target) continue; // reported as a source of its own
      const upward = target.rank > source.rank;
      const across = source.area !== undefined && target.area !== undefined && source.area !== target.area;
      if (!upward && !across) continue;
      if (known.has(edge(from, to))) {
        used.add(edge(from, to));
        continue;
      }
      problems.push(`${edge(from, to)}: ${upward ? 'imports a higher layer' : 'one contrib area imports another'}`);
    }
  }
  problems.push(...cycles(graph, known, used));
  for (const allowed of known) if (!used.has(allowed)) problems.push(`${allowed} is allowed but no longer needed: take it off the list`);
  return problems;
}

// Depth-first search; each edge back into the current path closes a cycle, which is reported
// unless one of its edges is a known exception.
function cycles(graph: Graph, known: ReadonlySet<string>, used: Set<string>): string[] {
  const found: string[] = [];
  const done = new Set<string>();
  const path: string[] = [];
  const visit = (file: string): void => {
    path.push(file);
    for (const to of graph.get(file) ?? []) {
      if (known.has(edge(file, to))) {
        used.add(edge(file, to));
        continue;
      }
      const at = path.indexOf(to);
      if (at >= 0) found.push(`import cycle: ${[...path.slice(at), to].join(' -> ')}`);
      else if (!done.has(to)) visit(to);
    }
    path.pop();
    done.add(file);
  };
  for (const file of [...graph.keys()].sort()) if (!done.has(file)) visit(file);
  return found;
}

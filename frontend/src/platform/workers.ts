// Where the page's workers are: separate bundles under /assets/ that build.mjs names after
// their content and passes in. A bundle built without those names (the benchmarks' bare pages)
// uses the plain ones.

declare const __TALVORO_WORKERS__: Record<string, string> | undefined;
const builtWorkers: Record<string, string> = typeof __TALVORO_WORKERS__ === 'undefined' ? {} : __TALVORO_WORKERS__;

/** The address of the worker bundle `name` (for example "editor.worker"). */
export function workerUrl(name: string): string {
  return `/assets/${builtWorkers[name] ?? `${name}.js`}`;
}

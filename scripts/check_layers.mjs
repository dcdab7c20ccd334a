// The back end's include rules, checked over src/ without compiling anything:
// - folders include only their own or lower folders: shell -> app -> components -> platform ->
//   base; among the components only the ones named in `kComponentDeps`;
// - operating-system headers only in src/platform: outside it a <name.h> header must come from
//   one of the libraries in `kLibraryHeaders`;
// - the test support in src/testing only from tests; it stands on platform and base alone.
// The entry point, src/app/main.cpp, is the top of the program and may include any folder.
// Prints one line per broken rule and exits 1 when there is any.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const kRank = { base: 0, platform: 1, component: 2, app: 3, shell: 4 };

// What each component may include besides platform and base.
export const kComponentDeps = {
  bridge: [],
  config: [],
  db: [],
  env: [],
  fsops: ['env'],
  git: ['env'],
  imports: ['search'],
  lsp: ['env'],
  runner: ['env'],
  search: [],
  sysinfo: [],
  term: [],
};

// Headers ending in .h that are libraries' own, and the folders that may use them.
const kLibraryHeaders = [
  [/^gtest\/|^gmock\//, null],
  [/^re2\//, null],
  [/^(sqlite3|libpq-fe|mysql|sybdb|sybfront)\.h$/, ['db']],
  [/^(gtk|webkit2)\//, ['shell']],
];

function rankOf(folder) {
  if (folder in kRank) return kRank[folder];
  if (folder in kComponentDeps) return kRank.component;
  return undefined;
}

function isTestFile(name) {
  return /test|fixture/.test(name);
}

// The broken rules of one file: `folder` is its folder under src, `text` its content.
export function checkFile(folder, name, text) {
  const problems = [];
  const where = `src/${folder}/${name}`;
  const own = rankOf(folder);
  const test = isTestFile(name) || folder === 'testing';
  for (const [, kind, target] of text.matchAll(/^\s*#\s*include\s*([<"])([^>"]+)[>"]/gm)) {
    if (kind === '<') {
      if (folder === 'platform' || !target.endsWith('.h')) continue;
      const lib = kLibraryHeaders.find(([re]) => re.test(target));
      if (!lib) problems.push(`${where}: operating-system header <${target}> outside src/platform`);
      else if (lib[1] && !lib[1].includes(folder))
        problems.push(`${where}: <${target}> belongs to src/${lib[1].join(', src/')}`);
      continue;
    }
    const slash = target.indexOf('/');
    if (slash < 0) continue;  // generated files next to the source
    const to = target.slice(0, slash);
    if (to === folder) continue;
    if (to === 'testing') {
      if (!test) problems.push(`${where}: includes the test support "${target}" outside a test`);
      continue;
    }
    const theirs = rankOf(to);
    if (theirs === undefined) continue;  // not one of ours (a generated or outside path)
    if (where === 'src/app/main.cpp') continue;
    if (own === undefined) {
      if (folder === 'testing' && theirs > kRank.platform)
        problems.push(`${where}: the test support includes "${target}"`);
      continue;
    }
    const sideways = own === kRank.component && theirs === kRank.component;
    if (sideways ? !kComponentDeps[folder].includes(to) : theirs >= own)
      problems.push(`${where}: src/${folder} may not include "${target}" (src/${to} is not below it)`);
  }
  return problems;
}

export function checkTree(srcDir) {
  const problems = [];
  for (const folder of readdirSync(srcDir, { withFileTypes: true })) {
    if (!folder.isDirectory()) continue;
    if (rankOf(folder.name) === undefined && folder.name !== 'testing')
      problems.push(`src/${folder.name}: a folder the layering does not know (scripts/check_layers.mjs)`);
    const walk = (dir) => {
      for (const e of readdirSync(dir, { withFileTypes: true })) {
        const path = join(dir, e.name);
        if (e.isDirectory()) walk(path);
        else if (/\.(cpp|hpp|h|in)$/.test(e.name))
          problems.push(...checkFile(folder.name, relative(join(srcDir, folder.name), path),
                                     readFileSync(path, 'utf8')));
      }
    };
    walk(join(srcDir, folder.name));
  }
  return problems;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const problems = checkTree(join(fileURLToPath(new URL('..', import.meta.url)), 'src'));
  for (const p of problems) console.error(p);
  process.exit(problems.length ? 1 : 0);
}

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { FILE_LIMIT, nameTier, rankFiles } from '../src/base/filerank';

test('the name tiers: exact name, name prefix, inside the name, the rest', () => {
  const cases: [string, string, number][] = [
    ['logger', 'Logger.php', 0],
    ['Logger.php', 'logger.php', 0],
    ['makefile', 'Makefile', 0],
    ['.env', '.env', 0],
    ['log', 'Logger.php', 1],
    ['logger.p', 'Logger.php', 1],
    ['gger', 'Logger.php', 2],
    ['lgr', 'Logger.php', 3],
    ['src/log', 'Logger.php', 3],
  ];
  for (const [pattern, name, tier] of cases) assert.equal(nameTier(pattern, name), tier, `${pattern} in ${name}`);
});

test('a file named as typed comes first, even among many paths that score higher', () => {
  const root = '/p';
  // Deep paths whose folders spell the pattern out at word starts score well in the fuzzy match.
  const noise = Array.from({ length: 40 }, (_, i) => `/p/lib/o/g/g/e/r/Log${i}Gear${i}.php`);
  const files = [...noise, '/p/vendor/monolog/src/Monolog/LoggerInterface.php', '/p/src/Util/Logger.php',
    '/p/src/Blogger.php', '/p/src/log/gerund.txt'];
  const ranked = rankFiles('logger', root, files).map((h) => h.rel);
  assert.deepEqual(ranked.slice(0, 3), ['src/Util/Logger.php', 'vendor/monolog/src/Monolog/LoggerInterface.php', 'src/Blogger.php']);
  assert.ok(ranked.length <= FILE_LIMIT);
});

test('within a tier the fuzzy score decides, and hits in the name are highlighted there', () => {
  const ranked = rankFiles('main', 'C:\\p', ['C:\\p\\a\\b\\c\\main.go', 'C:\\p\\main.go', 'C:\\p\\x\\domain.go']);
  assert.deepEqual(ranked.map((h) => h.rel), ['main.go', 'a/b/c/main.go', 'x/domain.go']);
  assert.deepEqual(ranked[1]!.positions, [6, 7, 8, 9]);
  assert.deepEqual(ranked[2]!.positions, [4, 5, 6, 7]);
  assert.deepEqual(rankFiles('zzz', 'C:\\p', ['C:\\p\\main.go']), []);
});

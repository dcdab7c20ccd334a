// The include rules of scripts/check_layers.mjs, case by case.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { checkFile } from './check_layers.mjs';

test('includes go downwards only, OS headers stay in platform, test support in tests', () => {
  const cases = [
    // folder, file, include line, broken
    ['fsops', 'entries.cpp', '#include "env/winpath.hpp"', false],
    ['fsops', 'entries.cpp', '#include "search/walk.hpp"', true],  // a component not listed
    ['env', 'exec.cpp', '#include "fsops/fsops.hpp"', true],  // the other way round
    ['platform', 'files.cpp', '#include "config/store.hpp"', true],
    ['base', 'json.cpp', '#include "platform/files.hpp"', true],
    ['app', 'app.cpp', '#include "db/manager.hpp"', false],
    ['app', 'app.cpp', '#include "shell/host.hpp"', true],
    ['app', 'main.cpp', '#include "shell/host.hpp"', false],  // the entry point
    ['shell', 'host.cpp', '#include "app/app.hpp"', false],
    ['db', 'store.cpp', '#include <unistd.h>', true],
    ['db', 'store_test.cpp', '#  include <sys/stat.h>', true],
    ['platform', 'files_posix.cpp', '#include <unistd.h>', false],
    ['db', 'driver_sqlite.cpp', '#include <sqlite3.h>', false],
    ['search', 'query.hpp', '#include <sqlite3.h>', true],  // another folder's library
    ['search', 'query.hpp', '#include <re2/re2.h>', false],
    ['search', 'run.cpp', '#include "testing/temp_folder.hpp"', true],
    ['search', 'run_test.cpp', '#include "testing/temp_folder.hpp"', false],
    ['db', 'drivers_fixture.hpp', '#include "testing/temp_folder.hpp"', false],
    ['testing', 'scoped_env.cpp', '#include "platform/environment.hpp"', false],
    ['testing', 'temp_folder.cpp', '#include "fsops/entries.hpp"', true],
    ['lsp', 'uri.cpp', '#include <cctype>', false],
  ];
  for (const [folder, name, line, broken] of cases) {
    const problems = checkFile(folder, name, `// x\n${line}\nint x;\n`);
    assert.equal(problems.length, broken ? 1 : 0, `${folder}/${name}: ${line}: ${problems}`);
  }
});

#!/usr/bin/env bash
# Checks the sources' format and include rules, builds talvoro once with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test against that build: the unit tests (with the
# database servers they need), the page's own tests, and the browser and desktop-window tests
# of the whole program; then the Windows build's unit tests under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each stage says when it began, so a slow run shows where its time went.
stage() { echo "== $1 (at $((SECONDS / 60)) min $((SECONDS % 60)) s)"; }
scripts/setup.sh

stage "format and include rules"
git ls-files -co --exclude-standard 'src/*.cpp' 'src/*.hpp' | xargs clang-format --dry-run -Werror
node scripts/check_layers.mjs
node --test scripts/

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALVORO_SANITIZE=ON >/dev/null
ninja -C "$build" -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
[ -f scripts/lsan.supp ] && export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"

servers=()
[ -x scripts/with_db_servers.sh ] && servers=(scripts/with_db_servers.sh)
stage "unit tests"
"${servers[@]}" ctest --test-dir "$build" -j2 --output-on-failure --timeout 300

stage "fuzz targets over their corpora"
scripts/fuzz.sh --corpus

# The components whose work runs on threads of their own, under ThreadSanitizer: only their
# test programs are built, so this costs a few minutes, not a second full build.
stage "thread sanitizer"
tsan=build/tsan
tsanTests=(bridge_test runner_test term_test search_test lsp_test db_test)
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALVORO_TSAN=ON >/dev/null
ninja -C "$tsan" -j"$(nproc)" "${tsanTests[@]}"
TALVORO_SOURCE_DIR="$PWD" TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" "${servers[@]}" bash -c \
  'for t in "${@:2}"; do "$1/src/${t%_test}/$t" --gtest_brief=1 || exit 1; done' _ "$tsan" \
  "${tsanTests[@]}"

stage "page tests"
(cd frontend && npm run --silent typecheck && npm test --silent)

stage "end-to-end tests"
# The database views are tried against the same throw-away servers as the unit tests.
"${servers[@]}" env TALVORO_BIN="$PWD/$build/talvoro" node --test --test-concurrency=1 e2e/

stage "the Windows build under wine"
scripts/windows/unit.sh
stage "all passed"

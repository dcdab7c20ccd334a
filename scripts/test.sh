#!/usr/bin/env bash
# Builds talvoro once with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test against that build: the unit tests (with the database servers they need), the page's
# own tests, and the browser and desktop-window tests of the whole program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALVORO_SANITIZE=ON >/dev/null
ninja -C "$build" -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
[ -f scripts/lsan.supp ] && export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"

servers=()
[ -x scripts/with_db_servers.sh ] && servers=(scripts/with_db_servers.sh)
echo "== unit tests"
"${servers[@]}" ctest --test-dir "$build" -j2 --output-on-failure --timeout 300

echo "== page tests"
(cd frontend && npm run --silent typecheck && npm test --silent)

echo "== end-to-end tests"
TALVORO_BIN="$PWD/$build/talvoro" node --test --test-concurrency=1 e2e/

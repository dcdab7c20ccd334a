#!/usr/bin/env bash
# Runs the Windows build's unit tests and, when the build holds talvoro.exe, its smoke test
# under wine, in a wine prefix of its own that is removed afterwards.
#   scripts/windows/test.sh BUILD_DIR [--smoke-only]
set -euo pipefail
build=$(cd "${1:?usage: test.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)

"$root/scripts/install_packages.sh" wine wine64

WINEPREFIX=$(mktemp -d /tmp/talvoro-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# One wine server for every run below, instead of one started and stopped per program.
# (Its output goes nowhere: it would hold a pipe of whoever reads ours open long after.)
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1 || true

failed=0
tests=("$build"/src/*/*_test.exe)
[ "${2:-}" != --smoke-only ] || tests=()
for exe in "${tests[@]}"; do
  [ -f "$exe" ] || continue
  echo "== $(basename "$exe")"
  if ! (cd "$build" && TALVORO_SOURCE_DIR="$root" timeout 600 wine "$exe" --gtest_brief=1); then
    failed=1
  fi
done

[ -f "$build/talvoro.exe" ] || exit $failed
echo "== talvoro.exe --serve"
node --experimental-websocket --no-warnings "$root/scripts/windows/smoke.mjs" "$build/talvoro.exe" "$root" || failed=1
exit $failed

#!/usr/bin/env bash
# Builds an optimised talvoro and runs the benchmarks under bench/ (all, or those named).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVORO_TESTS=OFF >/dev/null
ninja -C build/release talvoro bridge_bench search_bench

want=("$@")
[ ${#want[@]} -gt 0 ] || want=(bridge startup search)
for name in "${want[@]}"; do
  echo "== $name"
  case $name in
    bridge) build/release/bench/bridge_bench ;;
    startup) node bench/startup/startup.mjs build/release/talvoro build/release/page ;;
    search) build/release/bench/search_bench "$(scripts/bench_search_tree.sh)" ;;
    *) echo "unknown benchmark $name" >&2; exit 2 ;;
  esac
done

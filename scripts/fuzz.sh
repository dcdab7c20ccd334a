#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang and runs them.
#   scripts/fuzz.sh [NAME] [SECONDS]   fuzz NAME (default: every target) for SECONDS each
#                                      (default 600); inputs that reach new code are merged
#                                      into fuzz/corpus/NAME
#   scripts/fuzz.sh --corpus           run every target once over its corpus only (the tests)
# A crash leaves crash-* in the current folder; each becomes a unit test and a corpus entry.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVORO_FUZZ=ON \
  -DTALVORO_TESTS=OFF -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
targets=($(ls fuzz/*.cpp | xargs -n1 basename | sed 's/\.cpp$//'))
corpusOnly=false
if [ "${1:-}" = "--corpus" ]; then corpusOnly=true; shift; fi
if [ $# -gt 0 ]; then targets=("$1"); fi
seconds=${2:-600}
ninja -C "$build" -j"$(nproc)" "${targets[@]/#/fuzz_}"
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for name in "${targets[@]}"; do
  mkdir -p "fuzz/corpus/$name"
  if $corpusOnly; then
    echo "== fuzz corpus $name ($(ls "fuzz/corpus/$name" | wc -l) inputs)"
    "$build/fuzz/fuzz_$name" -runs=0 "fuzz/corpus/$name" 2>&1 | tail -1
  else
    echo "== fuzz $name for ${seconds}s"
    scratch="$build/corpus/$name"
    mkdir -p "$scratch"
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
      -rss_limit_mb=4096 "$scratch" "fuzz/corpus/$name"
    "$build/fuzz/fuzz_$name" -merge=1 "fuzz/corpus/$name" "$scratch" 2>&1 | tail -1
  fi
done

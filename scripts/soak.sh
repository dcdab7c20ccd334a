#!/usr/bin/env bash
# Mixed load against one optimised talvoro for MINUTES (default 30): bound calls, 8 terminals
# flooding, searches, database queries and saves; prints what the process held over time.
#   scripts/soak.sh [MINUTES]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVORO_TESTS=OFF >/dev/null
ninja -C build/release talvoro
node bench/soak/soak.mjs build/release/talvoro "${1:-30}"

#!/usr/bin/env bash
# Builds an optimised talvoro and starts it: a desktop window when a display is there,
# otherwise browser mode: an app window of an installed Chromium, Chrome or Edge, or else the
# address to open is printed. Arguments go to talvoro
# (for example a project folder, or --serve --port 8080).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVORO_TESTS=OFF >/dev/null
ninja -C build/release talvoro
exec build/release/talvoro "$@"

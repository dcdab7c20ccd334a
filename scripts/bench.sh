#!/usr/bin/env bash
# Builds an optimised talvoro and runs the benchmarks under bench/ (all, or those named).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVORO_TESTS=OFF >/dev/null
ninja -C build/release talvoro talvoro-desktop.so bare_window bridge_bench search_bench imports_bench db_bench git_bench \
  term_bench

want=("$@")
[ ${#want[@]} -gt 0 ] || want=(bridge startup interactive typing largefile desktop search searchview imports db git scmview term termpage
  hostile completion grid windows)
for name in "${want[@]}"; do
  echo "== $name"
  case $name in
    bridge) build/release/bench/bridge_bench ;;
    startup) node bench/startup/startup.mjs build/release/talvoro build/release/page ;;
    interactive) node bench/startup/interactive.mjs build/release/talvoro ;;
    typing) node bench/typing/typing.mjs build/release/talvoro ;;
    largefile) node bench/largefile/largefile.mjs build/release/talvoro ;;
    desktop)
      # The window is typed into with xdotool; only this benchmark needs it.
      if ! command -v xdotool >/dev/null; then
        if [ "$(id -u)" -eq 0 ]; then apt-get install -y xdotool; else sudo apt-get install -y xdotool; fi
      fi
      node --experimental-websocket --no-warnings bench/desktop/desktop.mjs build/release/talvoro \
        build/release/bench/bare_window ;;
    imports)
      # ripgrep is what the index is measured against; only this benchmark needs it.
      if ! command -v rg >/dev/null; then
        if [ "$(id -u)" -eq 0 ]; then apt-get install -y ripgrep; else sudo apt-get install -y ripgrep; fi
      fi
      build/release/bench/imports_bench ;;
    db) scripts/with_db_servers.sh build/release/bench/db_bench ;;
    search) build/release/bench/search_bench "$(scripts/bench_search_tree.sh)" ;;
    searchview) node bench/searchview/searchview.mjs build/release/talvoro "$(scripts/bench_search_tree.sh)" ;;
    scmview) node bench/scmview/scmview.mjs build/release/talvoro ;;
    git) build/release/bench/git_bench ;;
    term) build/release/bench/term_bench ;;
    termpage) node bench/termpage/termpage.mjs build/release/talvoro ;;
    hostile) node bench/hostile/hostile.mjs build/release/talvoro ;;
    completion) node bench/completion/completion.mjs build/release/talvoro ;;
    grid) node bench/grid/grid.mjs build/release/talvoro ;;
    windows)
      # talvoro.exe comes from the Windows build (its libraries cross-built once, see README).
      scripts/build-windows.sh talvoro >/dev/null
      node bench/windows/windows.mjs build/release/talvoro build/windows/talvoro.exe "$(scripts/bench_search_tree.sh)/fs" ;;
    *) echo "unknown benchmark $name" >&2; exit 2 ;;
  esac
done

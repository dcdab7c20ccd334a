#!/usr/bin/env bash
# The Windows stage of the test command: the unit tests of the components that need no
# third-party library (the platform layer and what builds on it alone), cross-built with
# MinGW-w64 and run under wine. When the cross-built libraries are already cached (built by
# scripts/build-windows.sh), talvoro.exe is built too and answers the bridge smoke test; a
# fresh machine skips that part rather than spend a quarter of an hour building them.
#   scripts/windows/unit.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/install_packages.sh g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools \
  googletest wine wine64

tests=(platform_test base_test sysinfo_test config_test env_test lsp_test fsops_test runner_test
  term_test)
build=build/windows-core
# Optimised: at -O0 MinGW's g++ 12 emits std::type_info's comparison where the static
# C++ library also defines it, and the link fails.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVORO_CORE_ONLY=ON -DTALVORO_TESTS=ON \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" >/dev/null
ninja -C "$build" -j"$(nproc)" "${tests[@]}"
scripts/windows/test.sh "$build"

cache=${TALVORO_WINDOWS_CACHE:-$HOME/.cache/talvoro-windows}
if compgen -G "$cache/stamps/libpq-*" >/dev/null && compgen -G "$cache/stamps/mariadb-*" >/dev/null; then
  scripts/build-windows.sh talvoro
  scripts/windows/test.sh build/windows --smoke-only
else
  echo "windows: no cross-built libraries in $cache; talvoro.exe and its smoke test skipped" \
    "(scripts/build-windows.sh builds them once)"
fi

#!/usr/bin/env bash
# Cross-compiles talvoro.exe for 64-bit Windows with Debian's MinGW-w64 into build/windows/,
# beside it the DLLs of the LGPL database clients. The third-party libraries are cross-built
# from Debian's source packages once per version (scripts/windows/deps.sh) and kept in
# TALVORO_WINDOWS_CACHE (default ~/.cache/talvoro-windows).
#   scripts/build-windows.sh [TARGET...]   (default: talvoro)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

scripts/install_packages.sh g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools \
  tcl unicode-data python3-six dpkg-dev

cache=${TALVORO_WINDOWS_CACHE:-$HOME/.cache/talvoro-windows}
prefix=$(scripts/windows/deps.sh "$cache")

build=build/windows
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DTALVORO_WINDOWS_PREFIX="$prefix" \
  -DTALVORO_TESTS="$([ -n "${TALVORO_WINDOWS_TESTS:-}" ] && echo ON || echo OFF)" >/dev/null
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(talvoro)
ninja -C "$build" "${targets[@]}"
cp -u "$prefix"/bin/*.dll "$build/"
echo "built: $build/talvoro.exe"

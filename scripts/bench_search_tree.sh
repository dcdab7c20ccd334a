#!/usr/bin/env bash
# Prints the folder of the Linux kernel source that the search benchmark searches, installing
# what the benchmark needs (ripgrep, git, Debian's linux-source) and unpacking the source once
# into a cache folder. Tests never need any of this.
set -euo pipefail
cache=${TALVORO_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/talvoro-bench}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
need=()
command -v rg >/dev/null || need+=(ripgrep)
command -v git >/dev/null || need+=(git)
ls /usr/src/linux-source-*.tar.xz >/dev/null 2>&1 || need+=(linux-source)
if [ ${#need[@]} -gt 0 ]; then
  $sudo apt-get install -y "${need[@]}" >&2
fi
tarball=$(ls /usr/src/linux-source-*.tar.xz | sort -V | tail -n 1)
name=$(basename "$tarball" .tar.xz)
if [ ! -d "$cache/$name" ]; then
  mkdir -p "$cache"
  rm -rf "$cache/$name.partial"
  mkdir "$cache/$name.partial"
  tar -xJf "$tarball" -C "$cache/$name.partial" >&2
  mv "$cache/$name.partial/$name" "$cache/$name"
  rmdir "$cache/$name.partial"
fi
echo "$cache/$name"

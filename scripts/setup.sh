#!/usr/bin/env bash
# Installs what building, running and testing talvoro need: the Debian packages listed in
# scripts/packages.txt and the page's npm packages from the lock file. Quick when all is there.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t wanted < <(grep -v '^\s*#' scripts/packages.txt | awk 'NF {print $1}')
# Node.js may come from elsewhere than Debian (a newer release); keep that one.
if command -v node >/dev/null && command -v npm >/dev/null; then
  mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | grep -vx -e nodejs -e npm)
fi
scripts/install_packages.sh "${wanted[@]}"

# The page's packages, exactly as the lock file pins them; skipped when nothing changed.
stamp=frontend/node_modules/.talvoro-lock
if ! cmp -s frontend/package-lock.json "$stamp" 2>/dev/null; then
  (cd frontend && npm ci --no-audit --no-fund --loglevel=error)
  cp frontend/package-lock.json "$stamp"
fi

# The language servers the tests start, exactly as their lock file pins them.
stamp=tools/lsp/node_modules/.talvoro-lock
if ! cmp -s tools/lsp/package-lock.json "$stamp" 2>/dev/null; then
  (cd tools/lsp && npm ci --no-audit --no-fund --loglevel=error)
  cp tools/lsp/package-lock.json "$stamp"
fi

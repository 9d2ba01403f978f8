#!/usr/bin/env bash
# Installs the Debian packages this project needs, only those that are missing.
# Usage: scripts/install-deps.sh [--test] [--windows]
#   --test     adds what the tests need
#   --windows  adds the Windows cross toolchain, Wine, and what fetching and
#              preparing SQLite's source needs
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config make ca-certificates
          libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev
          libsqlite3-dev libfmt-dev libexpected-dev
          libgtest-dev libgmock-dev libbenchmark-dev brotli ccache)
for arg in "$@"; do
  case "$arg" in
    --test) packages+=(chromium sqlite3 curl procps clang clang-format libclang-rt-14-dev) ;;
    --windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64 tcl dpkg-dev xz-utils) ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The web client's build tools (Vite 8, Vitest 4) need Node.js 20 or newer.
# Debian 12's own nodejs is 18: then Node.js 20 comes from the npm registry
# (the "node" package), installed under /usr/local, which PATH puts first.
node_ok() { node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)'; }
if ! node_ok; then
  echo "Node.js $(node --version) is older than 20: installing Node.js 20 from the npm registry"
  npm install --global --no-audit --no-fund node@20
  hash -r
fi
if ! node_ok; then
  echo "Node.js $(node --version) is too old: the web client's build needs Node.js 20 or newer." >&2
  exit 1
fi

#!/usr/bin/env bash
# Builds the web client and the executable into build/ (Release).
# Usage: scripts/build.sh [TARGET...]   (no target: everything, tests included)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
if (($#)); then
  cmake --build build --target "$@"
else
  cmake --build build
fi

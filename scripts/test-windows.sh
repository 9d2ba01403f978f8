#!/usr/bin/env bash
# Cross-builds mavrel.exe and runs the process and API end-to-end suites
# against it under Wine. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh

export WINEDEBUG=-all
# Make the Wine prefix now, so the first test's start is not Wine's set-up.
wineboot -i >/dev/null 2>&1 || true
wineserver -w || true

cd e2e
[[ -d node_modules ]] || npm ci --no-audit --no-fund
MAVREL_EXE=../build-win/mavrel.exe MAVREL_LAUNCHER=wine \
  node --test --test-concurrency=1 process/ api/

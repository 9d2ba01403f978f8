#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: C++ unit and API
# tests (CTest), the same under ASan and UBSan, each fuzz target for 20 s,
# the client's checks (Prettier, ESLint) and unit tests (Vitest), and the
# end-to-end tests (Playwright driving Debian's Chromium); then the same
# process and API suites against the Windows build under Wine. Exits
# non-zero on any failure.
#
#   bash scripts/test.sh                        # everything (what CI runs)
#   MAVREL_SKIP_WINDOWS=1 bash scripts/test.sh  # leave out the Windows build
#                                               # and its Wine suites
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
bash scripts/build.sh

status=0
ctest --test-dir build --output-on-failure || status=1
bash scripts/sanitize.sh || status=1
bash scripts/fuzz.sh 20 || status=1
(cd web && npm test) || status=1
(cd e2e && npm ci --no-audit --no-fund && npm test) || status=1
if [[ "${MAVREL_SKIP_WINDOWS:-}" == 1 ]]; then
  echo "MAVREL_SKIP_WINDOWS=1: the Windows build and its Wine suites are left out"
else
  bash scripts/test-windows.sh || status=1
fi

if ((status)); then
  echo "SOME TESTS FAILED"
else
  echo "ALL TESTS PASSED"
fi
exit "$status"

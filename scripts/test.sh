#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: C++ unit and API
# tests (CTest), the same built by clang under ASan and UBSan (in the tree
# that also holds the fuzz targets), each fuzz target for 20 s,
# the format checks (clang-format, Prettier, ESLint), the client's unit
# tests (Vitest) and the end-to-end tests (Playwright driving Debian's
# Chromium, and the model checks); then the same process and API suites
# against the Windows build under Wine. Exits non-zero on any failure, and
# ends with the time each part took.
#
#   bash scripts/test.sh                        # everything (what CI runs)
#   MAVREL_SKIP_WINDOWS=1 bash scripts/test.sh  # leave out the Windows build
#                                               # and its Wine suites
set -euo pipefail
cd "$(dirname "$0")/.."

timings=$(mktemp)
failed=$(mktemp)
trap 'rm -f "$timings" "$failed"' EXIT
# step NAME COMMAND...: runs one part and notes its time and whether it
# passed (in files, so that parts run side by side note theirs too).
step() {
  local name=$1 started=$SECONDS result=passed
  shift
  echo "=== $name"
  "$@" || { result=FAILED; echo "$name" >>"$failed"; }
  printf '%-34s %6ss  %s\n' "$name" $((SECONDS - started)) "$result" >>"$timings"
}
# side_by_side FUNCTION_A FUNCTION_B: runs two lanes of steps at once, one
# per core; each lane's output is shown when both are done.
side_by_side() {
  local log_a log_b pid_a started=$SECONDS
  log_a=$(mktemp) log_b=$(mktemp)
  "$1" >"$log_a" 2>&1 &
  pid_a=$!
  "$2" >"$log_b" 2>&1
  wait "$pid_a"
  cat "$log_a" "$log_b"
  rm -f "$log_a" "$log_b"
  printf '%-34s %6ss\n' "(the two lanes above, together)" $((SECONDS - started)) >>"$timings"
}
finish() {
  echo "=== time per part"
  cat "$timings"
  echo "total ${SECONDS}s"
  if [[ -s "$failed" ]]; then
    echo "SOME TESTS FAILED"
    exit 1
  fi
  echo "ALL TESTS PASSED"
}

step "install packages" bash scripts/install-deps.sh --test
step "build" bash scripts/build.sh
[[ -s "$failed" ]] && finish
step "C++ formatting" bash scripts/check-format.sh

# The C++ suites wait on disk and locks much of the time; the client's unit
# tests fill that time.
unit_tests() { step "ctest" ctest --test-dir build --output-on-failure; }
client_tests() { step "client unit tests" bash -c "cd web && npm test"; }
side_by_side unit_tests client_tests

step "end-to-end suites" bash -c "cd e2e && npm ci --no-audit --no-fund && npm test"

if [[ "${MAVREL_SKIP_WINDOWS:-}" == 1 ]]; then
  echo "MAVREL_SKIP_WINDOWS=1: the Windows build and its Wine suites are left out"
else
  step "Windows build and Wine suites" bash scripts/test-windows.sh
fi
# Each of these fills both cores (and the disk) by itself: beside the Wine
# suites both lanes only went slower.
step "ctest under ASan and UBSan" bash scripts/sanitize.sh
step "fuzz targets, 20 s each" bash scripts/fuzz.sh 20
finish

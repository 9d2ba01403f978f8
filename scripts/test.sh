#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: C++ unit and API
# tests (CTest), the same under ASan and UBSan, each fuzz target for 20 s,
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

status=0
timings=()
# step NAME COMMAND...: runs one part, notes its time and whether it passed.
step() {
  local name=$1 started=$SECONDS result=passed
  shift
  echo "=== $name"
  "$@" || { result=FAILED; status=1; }
  timings+=("$(printf '%-34s %6ss  %s' "$name" $((SECONDS - started)) "$result")")
}
# Two parts side by side; each one's output is shown when both are done.
side_by_side() {
  local name_a=$1 cmd_a=$2 name_b=$3 cmd_b=$4 log_a log_b pid_a started=$SECONDS
  log_a=$(mktemp) log_b=$(mktemp)
  bash -c "$cmd_a" >"$log_a" 2>&1 &
  pid_a=$!
  local result_b=passed result_a=passed
  bash -c "$cmd_b" >"$log_b" 2>&1 || { result_b=FAILED; status=1; }
  wait "$pid_a" || { result_a=FAILED; status=1; }
  echo "=== $name_a" && cat "$log_a"
  echo "=== $name_b" && cat "$log_b"
  rm -f "$log_a" "$log_b"
  timings+=("$(printf '%-34s %6ss  %s' "$name_a | $name_b" $((SECONDS - started)) "$result_a | $result_b")")
}

step "install packages" bash scripts/install-deps.sh --test
step "build" bash scripts/build.sh
if ((status)); then
  printf '%s\n' "${timings[@]}"
  echo "SOME TESTS FAILED"
  exit 1
fi
step "C++ formatting" bash scripts/check-format.sh
# The C++ suites wait on disk and locks much of the time; the client's unit
# tests fill that time.
side_by_side "ctest" "ctest --test-dir build --output-on-failure" \
  "client unit tests" "cd web && npm test"
step "ctest under ASan and UBSan" bash scripts/sanitize.sh
step "fuzz targets, 20 s each" bash scripts/fuzz.sh 20
step "end-to-end suites" bash -c "cd e2e && npm ci --no-audit --no-fund && npm test"
if [[ "${MAVREL_SKIP_WINDOWS:-}" == 1 ]]; then
  echo "MAVREL_SKIP_WINDOWS=1: the Windows build and its Wine suites are left out"
else
  step "Windows build and Wine suites" bash scripts/test-windows.sh
fi

echo "=== time per part"
printf '%s\n' "${timings[@]}"
echo "total ${SECONDS}s"
if ((status)); then
  echo "SOME TESTS FAILED"
else
  echo "ALL TESTS PASSED"
fi
exit "$status"

#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, ASan and UBSan into
# build-sanitized/ (scripts/configure-sanitized.sh) and runs each one for
# SECONDS (default 20), as many at once as there are cores. Each starts from
# its committed seeds (fuzz/corpus/<target>); new inputs go to
# build-sanitized/corpus/<target>, and a finding is saved under
# build-sanitized/findings/ and fails the run.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true

bash scripts/configure-sanitized.sh
cmake --build build-sanitized --target fuzz_targets

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
mkdir -p build-sanitized/findings build-sanitized/logs

run() {
  local target=$1 seconds=$2
  mkdir -p "build-sanitized/corpus/$target"
  if "build-sanitized/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="build-sanitized/findings/$target-" \
      "build-sanitized/corpus/$target" "fuzz/corpus/$target" >"build-sanitized/logs/$target.log" 2>&1; then
    printf '%-22s %s runs, %s\n' "$target" \
      "$(sed -n 's/^stat::number_of_executed_units: *//p' "build-sanitized/logs/$target.log")" \
      "$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "build-sanitized/logs/$target.log" | tail -1)"
  else
    echo "$target FAILED; log: build-sanitized/logs/$target.log"
    tail -40 "build-sanitized/logs/$target.log"
    return 1
  fi
}
export -f run
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c "run {} $seconds"

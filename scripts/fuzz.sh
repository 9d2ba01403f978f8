#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, ASan and UBSan into
# build-fuzz/ and runs each one for SECONDS (default 20), as many at once as
# there are cores. Each starts from its committed seeds (fuzz/corpus/<target>);
# new inputs go to build-fuzz/corpus/<target>, and a finding is saved under
# build-fuzz/findings/ and fails the run.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true

export CCACHE_BASEDIR=$PWD
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DMAVREL_CLIENT=OFF -DMAVREL_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target fuzz_targets

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
mkdir -p build-fuzz/findings build-fuzz/logs

run() {
  local target=$1 seconds=$2
  mkdir -p "build-fuzz/corpus/$target"
  if "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
      "build-fuzz/corpus/$target" "fuzz/corpus/$target" >"build-fuzz/logs/$target.log" 2>&1; then
    printf '%-22s %s runs, %s\n' "$target" \
      "$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/logs/$target.log")" \
      "$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "build-fuzz/logs/$target.log" | tail -1)"
  else
    echo "$target FAILED; log: build-fuzz/logs/$target.log"
    tail -40 "build-fuzz/logs/$target.log"
    return 1
  fi
}
export -f run
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c "run {} $seconds"

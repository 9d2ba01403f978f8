#!/usr/bin/env bash
# The first-screen figures (bench/first_screen.mjs) for this tree's build,
# side by side with the build of an older commit made in the same run.
#
#   bash bench/first_screen.sh            # build/mavrel only
#   bash bench/first_screen.sh REV        # and REV's executable beside it
#   RUNS=5 bash bench/first_screen.sh REV
#
# REV is built from a temporary git worktree in build-baseline/ (its web
# client included; npm fetches its packages there once). The measurements run
# in a private network namespace of their own when `unshare` can make one
# (as root), so port 18080 elsewhere on the machine does not matter; without
# one, nothing else may listen there. Needs Debian's chromium and sqlite3.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
rev="${1:-}"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

bash scripts/build.sh mavrel >/dev/null
(cd e2e && [[ -d node_modules ]] || npm ci --no-audit --no-fund >/dev/null)
builds=("$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- web || echo +)=$ROOT/build/mavrel")

if [[ -n "$rev" ]]; then
  work="$ROOT/build-baseline"
  src="$work/src"
  git worktree remove --force "$src" 2>/dev/null || rm -rf "$src"
  mkdir -p "$work"
  git worktree add --detach "$src" "$rev" >/dev/null
  trap 'git -C "$ROOT" worktree remove --force "$src"' EXIT
  echo "building $rev ..." >&2
  cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
  cmake --build "$work/build" --target mavrel >/dev/null
  cp "$work/build/mavrel" "$work/mavrel"
  builds=("$(git rev-parse --short "$rev")=$work/mavrel" "${builds[@]}")
fi

measure=(node bench/first_screen.mjs "${builds[@]}")
if unshare -n true 2>/dev/null; then
  unshare -n bash -c 'ip link set lo up && exec "$@"' bash "${measure[@]}"
else
  "${measure[@]}"
fi

#!/usr/bin/env bash
# Builds the web client into a temporary directory and prints the size of
# each file it yields, raw and gzip-compressed (goals: all scripts together
# <= 630 KB; the entry index-*.js, which is all the list needs, within the
# first screen's 160 KB that e2e/browser/first-screen.test.mjs holds it to;
# style sheet about 3 KB). Usage: bash bench/web_size.sh
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund >/dev/null
out="$(mktemp -d)"
log="$(mktemp)"
trap 'rm -rf "$out" "$log"' EXIT
npm run build -- --outDir "$out" --emptyOutDir >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
printf '%-40s %10s %10s\n' file bytes gzip
total=0
scripts=0
while IFS= read -r f; do
  raw=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  total=$((total + raw))
  [[ "$f" == *.js ]] && scripts=$((scripts + raw))
  printf '%-40s %10d %10d\n' "${f#"$out"/}" "$raw" "$gz"
done < <(find "$out" -type f | sort)
printf '%-40s %10d\n' scripts "$scripts"
printf '%-40s %10d\n' total "$total"

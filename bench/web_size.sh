#!/usr/bin/env bash
# Builds the web client into a temporary directory and prints the size of
# each file it yields, raw and gzip-compressed (goals: script <= 630 KB,
# style sheet about 3 KB). Usage: bash bench/web_size.sh
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund >/dev/null
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
npm run build -- --outDir "$out" --emptyOutDir >/dev/null
printf '%-28s %10s %10s\n' file bytes gzip
total=0
while IFS= read -r f; do
  raw=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  total=$((total + raw))
  printf '%-28s %10d %10d\n' "${f#"$out"/}" "$raw" "$gz"
done < <(find "$out" -type f | sort)
printf '%-28s %10d\n' total "$total"

#!/usr/bin/env bash
# Fails when clang-format (Debian's clang-format 14, the repository's
# .clang-format) would change any C++ source or header under backend/,
# fuzz/ or bench/ (tracked, or new and not ignored), and names each such
# file. Changes nothing.
#
#   bash scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=clang-format
command -v clang-format-14 >/dev/null && formatter=clang-format-14
if ! command -v "$formatter" >/dev/null; then
  echo "clang-format is not installed (apt-get install clang-format)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'backend/*.cpp' 'backend/*.hpp' 'backend/*.h' 'backend/*.cc' \
  'fuzz/*.cpp' 'fuzz/*.hpp' 'fuzz/*.h' 'fuzz/*.cc' 'bench/*.cpp' 'bench/*.hpp' 'bench/*.h' 'bench/*.cc')
if ((${#files[@]} == 0)); then
  echo "no C++ files found" >&2
  exit 2
fi

present=()
for file in "${files[@]}"; do
  # A tracked file deleted in the work tree has nothing to check.
  [[ -f "$file" ]] && present+=("$file")
done
# One run over every file (a run per file took most of a minute); each
# finding names its file at the start of a line.
findings=$("$formatter" --style=file --dry-run --Werror "${present[@]}" 2>&1) && clean=1 || clean=0
mapfile -t unformatted < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$findings" | sort -u)
if ((!clean && ${#unformatted[@]} == 0)); then
  echo "$findings"
  echo "clang-format failed"
  exit 1
fi

if ((${#unformatted[@]})); then
  echo "clang-format would change ${#unformatted[@]} of ${#files[@]} C++ files:"
  printf '  %s\n' "${unformatted[@]}"
  echo "Format them with: clang-format -i <file>"
  exit 1
fi
echo "All ${#files[@]} C++ files are formatted."

#!/usr/bin/env bash
# Cross-builds one self-contained build-win/mavrel.exe with mingw-w64.
# SQLite is compiled from Debian's own sqlite3 source package (fetched through
# a private apt configuration with a deb-src line, then turned into the
# amalgamation); nothing downloaded is committed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh --windows

# SQLite's source outlives the clone: a machine that has built it once
# skips the fetch and the amalgamation.
src=${XDG_CACHE_HOME:-$HOME/.cache}/mavrel/build-win-deps
sqlite_dir=$src/sqlite
if [[ ! -f $sqlite_dir/sqlite3.c ]]; then
  apt_dir=$src/apt
  rm -rf "$apt_dir" && mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  cat > "$apt_dir/sources.list.d/src.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  apt-get "${apt_opts[@]}" update
  work=$src/sqlite-source
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get "${apt_opts[@]}" source sqlite3)
  tree=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'sqlite3-*' | head -n1)
  (cd "$tree" && ./configure >/dev/null && make sqlite3.c >/dev/null)
  mkdir -p "$sqlite_dir"
  cp "$tree/sqlite3.c" "$tree/sqlite3.h" "$sqlite_dir/"
fi

export CCACHE_BASEDIR=$root
launcher=()
command -v ccache >/dev/null &&
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# A unity build (sources compiled eight to a unit): this tree is built
# whole, for the tests, and rarely edited.
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release -DMAVREL_UNITY=ON "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DMAVREL_SQLITE_DIR="$sqlite_dir"
cmake --build build-win --target mavrel
echo "built $root/build-win/mavrel.exe"

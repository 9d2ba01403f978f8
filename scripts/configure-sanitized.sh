#!/usr/bin/env bash
# Configures build-sanitized/: every source compiled by clang for libFuzzer,
# ASan and UBSan (-O1, as both advise; line tables are all their reports
# need), with the tests and the fuzz targets;
# no web client. Shared by scripts/sanitize.sh and scripts/fuzz.sh.
# A unity build (each target's sources compiled eight to a unit) halves the
# tree's build: the sanitizers make every header's code dear to compile.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
# ccache's settings go into the tree's compiler launcher, so that every
# build of it has them. With debug information ccache also keys each object
# on the build folder; without that off, a clone in another folder would
# rebuild the whole tree.
command -v ccache >/dev/null &&
  launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$PWD;CCACHE_NOHASHDIR=1;ccache")
cmake -S . -B build-sanitized -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_CXX_COMPILER=clang++ \
  -DMAVREL_CLIENT=OFF -DMAVREL_FUZZ=ON -DMAVREL_UNITY=ON "${launcher[@]}" >/dev/null

#!/usr/bin/env bash
# Builds the C++ tests and the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitized/ (one tree serves both:
# scripts/fuzz.sh runs its targets) and runs the tests; any finding fails
# its test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/configure-sanitized.sh
cmake --build build-sanitized
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Each test is its own process, mostly waiting on the CPU: one per core.
ctest --test-dir build-sanitized --output-on-failure --parallel "$(nproc)"

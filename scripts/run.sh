#!/usr/bin/env bash
# Installs what is missing, builds, and runs Mavrel on http://127.0.0.1:18080/.
# The database mavrel.db is created beside the executable (build/mavrel).
# Only the program is built here; the test command builds the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh mavrel
exec ./build/mavrel

#!/usr/bin/env bash
# Runs every test: installs what is missing, builds, and runs all CTest labels inside the
# test-services wrapper. Exits non-zero on any failure. Extra arguments go to ctest (e.g. -L unit).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
build_dir=${VERBALO_BUILD_DIR:-$root/build}
exec bash "$root/scripts/test-services.sh" \
  ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"

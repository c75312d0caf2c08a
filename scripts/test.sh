#!/usr/bin/env bash
# Runs every test: installs what is missing, builds, and runs all CTest labels inside the
# test-services wrapper. Exits non-zero on any failure. Extra arguments go to ctest (e.g. -L unit).
# With --under-load first, one busy loop per core runs beside the tests (not the build), as on a
# contributor's busy machine; exactly those loops are stopped at the end, on failure and on an
# interrupt too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
under_load=false
if [ "${1:-}" = "--under-load" ]; then
  under_load=true
  shift
fi
bash "$root/scripts/build.sh"
build_dir=${VERBALO_BUILD_DIR:-$root/build}
tests=(bash "$root/scripts/test-services.sh"
  ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@")
if ! "$under_load"; then
  exec "${tests[@]}"
fi

# shellcheck source=scripts/service-helpers.sh
service_owner=test.sh
source "$root/scripts/service-helpers.sh"
trap stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq "$(nproc)"); do
  bash -c 'while :; do :; done' &
  started+=("$!")
done
echo "test.sh: ${#started[@]} busy loops beside the tests (pids ${started[*]})" >&2
status=0
run_command "${tests[@]}" || status=$?
exit "$status"

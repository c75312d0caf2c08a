#!/usr/bin/env bash
# Runs the benchmarks (not part of the tests): builds, then runs every *_bench program in
# build/bench (or the ones named) one after another, inside the test services (the audio
# benchmarks need the sound server). Exits non-zero when one fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
build_dir=${VERBALO_BUILD_DIR:-$root/build}
if [ "$#" -gt 0 ]; then
  benches=("$@")
else
  benches=()
  for program in "$build_dir"/bench/*_bench; do
    [ -f "$program" ] && [ -x "$program" ] && benches+=("$(basename "$program")")
  done
fi
status=0
for bench in "${benches[@]}"; do
  echo "== $bench"
  bash "$root/scripts/test-services.sh" "$build_dir/bench/$bench" || status=$?
done
exit "$status"

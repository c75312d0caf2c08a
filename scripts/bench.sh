#!/usr/bin/env bash
# Runs the benchmarks (not part of the tests): builds, then runs every bench_* program in
# build/bench one after another. Arguments name the benchmarks to run (default: all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
build_dir=${VERBALO_BUILD_DIR:-$root/build}
if [ "$#" -gt 0 ]; then
  benches=("$@")
else
  benches=()
  for program in "$build_dir"/bench/bench_*; do
    [ -f "$program" ] && [ -x "$program" ] && benches+=("$(basename "$program")")
  done
fi
for bench in "${benches[@]}"; do
  echo "== $bench"
  "$build_dir/bench/$bench"
done

#!/usr/bin/env bash
# Builds the benchmarks and runs every one registered in bench/CMakeLists.txt, each inside the
# test services (a private D-Bus session with an unlocked keyring, offscreen Qt) with the tests'
# environment, then prints all their rows as one table. Arguments: names of benchmarks to run
# (for example bench_markdown); all of them without any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
build_dir=${VERBALO_BUILD_DIR:-$root/build}
cmake --build "$build_dir" --target benchmarks --parallel "$(nproc)" >/dev/null

# The tests' environment (paths of the backend, the fixtures, the configuration, ...).
while IFS= read -r assignment; do
  [ -n "$assignment" ] && export "${assignment?}"
done <"$build_dir/bench/environment"

rows=$(mktemp)
log=$(mktemp)
trap 'rm -f "$rows" "$log"' EXIT
while IFS= read -r benchmark; do
  [ -n "$benchmark" ] || continue
  name=$(basename "$benchmark")
  if [ "$#" -gt 0 ] && [[ ! " $* " == *" $name "* ]]; then
    continue
  fi
  echo "running $name ..." >&2
  # What a benchmark prints besides its rows (the app's own lines, Qt's warnings) is shown only
  # when it fails.
  if ! bash "$root/scripts/test-services.sh" "$benchmark" >>"$rows" 2>"$log"; then
    cat "$log" >&2
    echo "$name failed" >&2
    exit 1
  fi
done <"$build_dir/bench/benchmarks.txt"

awk -F '\t' '
  NF != 3 { next }
  { n++; what[n] = $1; value[n] = $2; unit[n] = $3
    if (length($1) > width) width = length($1)
    if (length($2) > valueWidth) valueWidth = length($2) }
  END {
    if (width < 9) width = 9
    if (valueWidth < 5) valueWidth = 5
    printf "%-" width "s  %" valueWidth "s  %s\n", "benchmark", "value", "unit"
    line = ""; for (i = 0; i < width + valueWidth + 8; i++) line = line "-"; print line
    for (i = 1; i <= n; i++) printf "%-" width "s  %" valueWidth "s  %s\n", what[i], value[i], unit[i] }
' "$rows"

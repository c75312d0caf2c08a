#!/usr/bin/env bash
# Installs what is missing and builds into build/ the targets named as arguments (and what they
# need), or, without any, everything: Verbalo, its local backend and the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install.sh"
build_dir=${VERBALO_BUILD_DIR:-$root/build}
# Let ccache reuse objects between checkouts of the project in other folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
# Configuring takes seconds, and the build configures again by itself whenever a CMakeLists.txt
# or the set of source files changed: only a new build folder, or one set up otherwise, is
# configured here.
cache=$build_dir/CMakeCache.txt
if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' "$cache" 2>/dev/null ||
  ! grep -qE '^VERBALO_WERROR:[A-Z]+=ON$' "$cache"; then
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERBALO_WERROR=ON >/dev/null
fi
targets=()
if [ "$#" -gt 0 ]; then
  targets=(--target "$@")
fi
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"

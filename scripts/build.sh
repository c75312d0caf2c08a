#!/usr/bin/env bash
# Installs what is missing and builds Verbalo, its local backend and the tests into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install.sh"
build_dir=${VERBALO_BUILD_DIR:-$root/build}
# Let ccache reuse objects between checkouts of the project in other folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERBALO_WERROR=ON >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"

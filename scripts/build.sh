#!/usr/bin/env bash
# Installs what is missing and builds into build/ the targets named as arguments (and what they
# need), or, without any, everything: Verbalo, its local backend and the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# scripts/run.sh checks the packages itself, before its output goes to the build log.
[ -n "${VERBALO_PACKAGES_CHECKED:-}" ] || bash "$root/scripts/install.sh"
build_dir=${VERBALO_BUILD_DIR:-$root/build}
# Let ccache reuse objects between checkouts of the project in other folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
# The build runs on Ninja: with nothing changed it checks every target in a fraction of a second
# (make re-ran each library's moc step). Configuring takes seconds, and the build configures again
# by itself whenever a CMakeLists.txt or the set of source files changed: only a new build folder,
# or one set up otherwise, is configured here.
cache=$build_dir/CMakeCache.txt
if [ -f "$cache" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
  # CMake refuses to change the generator of a build folder: forget the old set-up.
  echo "$build_dir was set up for another build tool: setting it up again for Ninja (this build compiles everything)."
  rm -rf "$cache" "$build_dir/CMakeFiles"
fi
if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' "$cache" 2>/dev/null ||
  ! grep -qE '^VERBALO_WERROR:[A-Z]+=ON$' "$cache"; then
  cmake -G Ninja -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERBALO_WERROR=ON >/dev/null
fi
ninja -C "$build_dir" -j "$(nproc)" "$@"

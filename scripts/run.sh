#!/usr/bin/env bash
# Runs Verbalo with its local backend: installs what is missing, builds (the build's output goes
# to a log file), registers this build for verbalo:// addresses, makes sure the backend listens
# on 127.0.0.1:8787 (reusing one that already does), then starts the app. Stops the backend it
# started when the app quits.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/run-helpers.sh
source "$root/scripts/run-helpers.sh"
# shellcheck source=scripts/user-home.sh
source "$root/scripts/user-home.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Verbalo needs a graphical desktop: no display is set (DISPLAY or WAYLAND_DISPLAY)." >&2
  echo "Run this from a desktop session, or start an X server (for example Xvfb) and set DISPLAY." >&2
  exit 1
fi

build_dir=${VERBALO_BUILD_DIR:-$root/build}
# Installing may ask for a password, so it keeps the terminal; the build's progress does not.
bash "$root/scripts/install.sh"
mkdir -p "$build_dir"
build_log=$build_dir/run-build.log
echo "Building Verbalo (progress in $build_log)..."
# Only what this script runs: the app (the starter "verbalo" brings verbalo-app), the backend and
# the icon writer; never the tests and benchmarks.
if ! VERBALO_PACKAGES_CHECKED=1 bash "$root/scripts/build.sh" verbalo verbalo-backend app_icons >"$build_log" 2>&1; then
  echo "The build failed. The end of $build_log:" >&2
  tail -n 30 "$build_log" >&2
  exit 1
fi

# Let the browser hand sign-in callbacks (verbalo:// and verbalo-dev://) to this build, and
# give the desktop its icon. This takes about a second, so it runs while the backend starts and the
# app opens its window.
start_registration "$root" "$build_dir"
backend_pid=
stop_started() {
  if [ -n "$backend_pid" ]; then
    kill "$backend_pid" 2>/dev/null || true
    wait "$backend_pid" 2>/dev/null || true
  fi
  wait "$registering" 2>/dev/null || true
}
trap stop_started EXIT

ensure_backend "$build_dir/backend/verbalo-backend" 127.0.0.1 8787 "$build_dir/verbalo-backend.log"

"$build_dir/verbalo" "$@"

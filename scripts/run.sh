#!/usr/bin/env bash
# Runs Verbalo with its local backend: installs what is missing, builds, starts the backend on
# 127.0.0.1, then the app. Stops the backend when the app quits.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Verbalo needs a graphical desktop: no display is set (DISPLAY or WAYLAND_DISPLAY)." >&2
  echo "Run this from a desktop session, or start an X server (for example Xvfb) and set DISPLAY." >&2
  exit 1
fi

bash "$root/scripts/build.sh"
build_dir=${VERBALO_BUILD_DIR:-$root/build}

# Let the browser hand sign-in callbacks (verbalo:// and verbalo-dev://) to this build.
if command -v xdg-mime >/dev/null 2>&1; then
  applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
  mkdir -p "$applications"
  sed "s|^Exec=verbalo |Exec=\"$build_dir/verbalo\" |" "$root/resources/verbalo.desktop" >"$applications/verbalo.desktop"
  xdg-mime default verbalo.desktop x-scheme-handler/verbalo x-scheme-handler/verbalo-dev
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database "$applications" >/dev/null 2>&1 || true
  fi
fi

"$build_dir/backend/verbalo-backend" &
backend_pid=$!
trap 'kill "$backend_pid" 2>/dev/null || true; wait "$backend_pid" 2>/dev/null || true' EXIT

"$build_dir/verbalo" "$@"

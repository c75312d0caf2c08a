#!/usr/bin/env bash
# Runs a test on an X server of its own: Xvfb at the size asked for (Xorg with the dummy driver when
# VERBALO_TEST_X_SERVER=dummy: see scripts/service-helpers.sh), a window manager (openbox, or
# the one VERBALO_TEST_WINDOW_MANAGER names: xfwm4 or metacity) and, for "composited", the xcompmgr
# compositing manager, for "own-compositor" the window manager's own (xfwm4's, metacity's). Stops
# exactly what it started.
#   own_display.sh WIDTHxHEIGHT plain|composited|own-compositor command [args...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
size=$1
compositor=$2
shift 2

# shellcheck source=scripts/service-helpers.sh
service_owner=own_display
source "$here/../../scripts/service-helpers.sh"
runtime=$(mktemp -d "${TMPDIR:-/tmp}/verbalo-display.XXXXXX")
trap 'stop_started; rm -rf "$runtime"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

export VERBALO_TEST_WINDOW_MANAGER=${VERBALO_TEST_WINDOW_MANAGER:-openbox}
start_x_display "$size" "$runtime" "$VERBALO_TEST_WINDOW_MANAGER" "$compositor"
if [ "$compositor" = composited ]; then
  xcompmgr >"$runtime/xcompmgr.log" 2>&1 &
  started+=("$!")
fi
export VERBALO_TEST_COMPOSITOR=$compositor

status=0
"$@" || status=$?
exit "$status"

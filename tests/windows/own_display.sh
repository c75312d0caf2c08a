#!/usr/bin/env bash
# Runs a test on an X server of its own: Xvfb at the size asked for, the openbox window manager
# and, for "composited", the xcompmgr compositing manager. Stops exactly what it started.
#   own_display.sh WIDTHxHEIGHT plain|composited command [args...]
set -euo pipefail
size=$1
compositor=$2
shift 2

runtime=$(mktemp -d "${TMPDIR:-/tmp}/verbalo-display.XXXXXX")
started=()
stop_started() {
  local pid
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${started[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$runtime"
}
trap stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

wait_for() {
  local what=$1; shift
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
      echo "own_display: $what did not come up" >&2
      exit 1
    fi
    sleep 0.1
  done
}

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
started+=("$!")
display_chosen() { [ -s "$runtime/display" ]; }
wait_for Xvfb display_chosen
export DISPLAY=":$(head -n 1 "$runtime/display")"

openbox --sm-disable >"$runtime/openbox.log" 2>&1 &
started+=("$!")
window_manager_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for openbox window_manager_ready

if [ "$compositor" = composited ]; then
  xcompmgr >"$runtime/xcompmgr.log" 2>&1 &
  started+=("$!")
fi
export VERBALO_TEST_COMPOSITOR=$compositor

status=0
"$@" || status=$?
exit "$status"

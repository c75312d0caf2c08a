# Sourced by the scripts that start private services for a command (test-services.sh and the
# tests' own X displays): remember what was started, wait for a service to come up, start an X
# server with a window manager, and stop exactly what was started.
# The sourcing script names itself in service_owner, for its messages.

started=()
command_pid=
stop_started() {
  local pid
  if [ -n "$command_pid" ]; then
    kill -- "-$command_pid" 2>/dev/null || true
    wait "$command_pid" 2>/dev/null || true
  fi
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${started[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}

# run_command COMMAND...: runs COMMAND and returns its status. It runs in a process group of its
# own, in the background while the script waits for it (bash runs a trap only once a foreground
# command has ended): so an INT or TERM to the script is handled at once, and stop_started stops
# COMMAND with everything it started before the script's own services.
run_command() {
  setsid "$@" <&0 &
  command_pid=$!
  local status=0
  wait "$command_pid" || status=$?
  command_pid=
  return "$status"
}

# wait_for WHAT LOG COMMAND...: runs COMMAND until it succeeds while the service last started (the
# last of `started`) comes up. A busy machine may take long to start one, so what ends the wait is
# the service stopping before it is up; only one alive but still not up after 5 minutes is taken
# as hung. Either way the end of the service's LOG is shown, since the log goes with the run.
wait_for() {
  local what=$1 log=$2; shift 2
  local pid=${started[${#started[@]}-1]}
  local since=$SECONDS
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      start_failed "$what stopped before it came up" "$log"
    fi
    if [ $((SECONDS - since)) -gt 300 ]; then
      start_failed "$what did not come up in 5 minutes" "$log"
    fi
    sleep 0.1
  done
}

# start_failed MESSAGE LOG: says what failed with the end of its log and, for a service of an X
# display, whether the display's server still runs and the end of its log; exits.
start_failed() {
  echo "${service_owner:-services}: $1" >&2
  show_log_end "$2"
  if [ -n "${x_server_log:-}" ] && [ "$2" != "$x_server_log" ]; then
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "  the X server still runs" >&2
    else
      echo "  the X server has stopped" >&2
    fi
    show_log_end "$x_server_log"
  fi
  exit 1
}

show_log_end() {
  [ -s "$1" ] && tail -n 5 "$1" | sed 's/^/  /' >&2
  return 0
}

# start_x_display WIDTHxHEIGHT DIR [WINDOW_MANAGER [own-compositor]]: an X server
# (start_x_server), then the window manager (openbox unless xfwm4 or metacity is named), ready once
# it has set _NET_SUPPORTING_WM_CHECK on the root window. xfwm4 and metacity run without their own
# compositors unless own-compositor is asked for (openbox has none).
start_x_display() {
  local dir=$2 window_manager=${3:-openbox} xfwm4_compositor=off metacity_compositor=none
  if [ "${4:-}" = own-compositor ]; then
    xfwm4_compositor=on metacity_compositor=xrender
  fi
  start_x_server "$1" "$dir"
  case "$window_manager" in
    openbox) openbox --sm-disable >"$dir/openbox.log" 2>&1 & ;;
    # Its settings come over the session bus (xfconfd).
    xfwm4) NO_AT_BRIDGE=1 xfwm4 --compositor=$xfwm4_compositor --sm-client-disable >"$dir/xfwm4.log" 2>&1 & ;;
    # Its settings in memory, its own: metacity keeps the compositor it is started with in them,
    # which another metacity on the same session bus would follow.
    metacity) NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory metacity --compositor=$metacity_compositor --sm-disable \
      >"$dir/metacity.log" 2>&1 & ;;
    *) echo "${service_owner:-services}: unknown window manager $window_manager" >&2; exit 2 ;;
  esac
  started+=("$!")
  wait_for "$window_manager" "$dir/$window_manager.log" window_manager_ready
}

# start_x_server WIDTHxHEIGHT DIR: Xvfb on a display number of its choosing, ready once it answers a
# client. Exports DISPLAY; xvfb_pid is the server's process, x_server_log its log in DIR. It never
# resets: a server that resets when its last client leaves (each probe below, each probe for the
# window manager) drops every client still setting up its connection, such as a window manager
# just starting, which then quits with "Failed to open the display". With
# VERBALO_TEST_X_SERVER=dummy the server is Xorg with the dummy video driver
# (scripts/xorg-dummy.conf, as root), whose screens xrandr can add, remove and resize (Xvfb's it
# cannot), its first screen at WIDTHxHEIGHT (one of the driver's modes).
start_x_server() {
  local size=$1 dir=$2
  if [ "${VERBALO_TEST_X_SERVER:-xvfb}" = dummy ]; then
    Xorg -displayfd 3 -noreset -nolisten tcp -config "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/xorg-dummy.conf" \
      -logfile "$dir/xorg.log" 3>"$dir/xvfb-display" >"$dir/xorg.out" 2>&1 &
  else
    Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp 3>"$dir/xvfb-display" \
      >"$dir/xvfb.log" 2>&1 &
  fi
  xvfb_pid=$!
  started+=("$xvfb_pid")
  x_server_log=$dir/xvfb.log
  [ "${VERBALO_TEST_X_SERVER:-xvfb}" = dummy ] && x_server_log=$dir/xorg.out
  wait_for "the X server" "$x_server_log" test -s "$dir/xvfb-display"
  export DISPLAY=":$(head -n 1 "$dir/xvfb-display")"
  # Written, the number is taken; the server is ready once it answers a client.
  wait_for "the X server" "$x_server_log" x_server_answers
  if [ "${VERBALO_TEST_X_SERVER:-xvfb}" = dummy ]; then
    xrandr --output DUMMY0 --mode "$size"
  fi
}

x_server_answers() {
  xprop -root >/dev/null 2>&1
}

window_manager_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

#!/usr/bin/env bash
# Runs a command with the services Verbalo's tests need, each private to this run:
#   - a runtime directory with its own HOME and XDG directories (settings, keyrings, data);
#   - a private D-Bus session bus with a freshly unlocked gnome-keyring (Secret Service),
#     started before any display exists, since a locked keyring with a display prompts and hangs;
#   - a PulseAudio sound server with null sinks for the speakers and the microphone feed;
#   - an X server (Xvfb) with the openbox window manager, as DISPLAY;
#   - Qt's offscreen platform for widget tests, with one 1920×1080 screen like the X server's
#     (windows never open larger than their screen, and Qt's own offscreen screen is 800×600).
# It stops exactly the processes it started, by PID, whether the command passes, fails or is
# interrupted, and returns the command's exit status.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/service-helpers.sh
service_owner=test-services
source "$here/service-helpers.sh"
trap 'exit 130' INT
trap 'exit 143' TERM

if [ "${1:-}" != "--inside-session" ]; then
  [ "$#" -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
  runtime=$(mktemp -d "${TMPDIR:-/tmp}/verbalo-test.XXXXXX")
  trap 'stop_started; rm -rf "$runtime"' EXIT
  mkdir -p "$runtime/run" "$runtime/home" "$runtime/config" "$runtime/data" "$runtime/cache"
  chmod 700 "$runtime/run"
  export VERBALO_TEST_RUNTIME="$runtime"
  export XDG_RUNTIME_DIR="$runtime/run" HOME="$runtime/home"
  export XDG_CONFIG_HOME="$runtime/config" XDG_DATA_HOME="$runtime/data" XDG_CACHE_HOME="$runtime/cache"
  export QT_QPA_PLATFORM="offscreen:configfile=$here/../tests/fixtures/desktop_screen.json"
  unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS PULSE_SERVER
  status=0
  run_command dbus-run-session -- bash "$here/test-services.sh" --inside-session "$@" || status=$?
  exit "$status"
fi
shift
trap 'stop_started; stop_bus_activated' EXIT

# What the bus itself started on a program's request (xfwm4's settings daemon, xfconfd) outlives
# the program and writes its files into the runtime directory as it goes; stopped and waited for
# here, it is gone before the directory is removed.
stop_bus_activated() {
  local name pid
  for name in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.ListNames 2>/dev/null | sed -n 's/^ *string "\([^:].*\)"$/\1/p'); do
    [ "$name" = org.freedesktop.DBus ] && continue
    pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | sed -n 's/^ *uint32 //p') || continue # not running
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || continue
    # One that will not stop is ended: the run never hangs on it.
    timeout 10 tail --pid="$pid" -f /dev/null || kill -KILL "$pid" 2>/dev/null || true
  done
}

bus_name_present() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# Secret Service: a new login keyring, unlocked with a throw-away password.
printf 'verbalo-test' | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$VERBALO_TEST_RUNTIME/keyring.log" 2>&1 &
started+=("$!")
wait_for "gnome-keyring" "$VERBALO_TEST_RUNTIME/keyring.log" bus_name_present org.freedesktop.secrets

# Sound server (audio tests): PulseAudio with no configuration of its own (-n), a null sink for
# the speakers (its monitor is the system audio) and one for the microphone feed (its monitor is
# the default source), both the defaults. A low-latency recorder on each monitor keeps the sinks
# running, so a new record stream gets data at once instead of after up to 2 s.
pulse_ready() {
  pactl info >/dev/null 2>&1
}
speaker_sink=verbalo_speaker
microphone_sink=verbalo_microphone
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
  -L module-native-protocol-unix \
  -L "module-null-sink sink_name=$speaker_sink format=float32le rate=44100 channels=2 sink_properties=device.description=Speakers" \
  -L "module-null-sink sink_name=$microphone_sink format=s16le rate=48000 channels=1 sink_properties=device.description=Microphone_feed" \
  >"$VERBALO_TEST_RUNTIME/pulseaudio.log" 2>&1 &
started+=("$!")
wait_for "PulseAudio" "$VERBALO_TEST_RUNTIME/pulseaudio.log" pulse_ready
pactl set-default-sink "$speaker_sink"
pactl set-default-source "$microphone_sink.monitor"
for sink in "$speaker_sink" "$microphone_sink"; do
  parec --latency-msec=20 --device="$sink.monitor" >/dev/null 2>&1 &
  started+=("$!")
done
export VERBALO_TEST_SPEAKER_SINK=$speaker_sink VERBALO_TEST_MICROPHONE_SINK=$microphone_sink

# X server with a window manager (x11 tests): Xvfb on a display number of its choosing, then
# openbox, ready once it has set _NET_SUPPORTING_WM_CHECK on the root window. DISPLAY is set only
# now, after the keyring was unlocked; widget tests stay on the offscreen platform.
start_x_display 1920x1080 "$VERBALO_TEST_RUNTIME"
export VERBALO_TEST_XVFB_PID=$xvfb_pid # the window-listing benchmark counts the server's CPU time too

status=0
run_command "$@" || status=$?
exit "$status"

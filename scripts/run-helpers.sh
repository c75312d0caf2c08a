# shellcheck shell=bash
# Steps of scripts/run.sh, kept in functions of their own so that tests can run them.
# Source this file; it sets no options of the shell that sources it.

# The text as one argument of a desktop entry's Exec value: as it is when it holds no
# reserved character, else quoted and escaped the way desktop entries require ("%" is
# doubled in any case).
desktop_exec_argument() {
  local text=${1//%/%%}
  if [[ ! $text =~ [[:space:]\"\'\\\<\>~\|\&\;\$\*\?\#\(\)\`] ]]; then
    printf '%s' "$text"
    return
  fi
  local quoted='' char
  local i
  for ((i = 0; i < ${#text}; i++)); do
    char=${text:i:1}
    case $char in
      '"' | '`' | '$') quoted+="\\$char" ;;
      \\) quoted+="\\\\" ;;
      *) quoted+=$char ;;
    esac
  done
  # The value is a string as well, whose own escape turns each backslash into two.
  printf '"%s"' "${quoted//\\/\\\\}"
}

# Writes DATA_HOME/applications/verbalo.desktop from the TEMPLATE, whose Exec starts with
# "verbalo ", for the program APP. xdg-open's generic mode (used where it recognises no desktop)
# splits Exec at blanks and drops backslashes, quoted or not, so Exec names the program by a
# plain path: APP itself when it is plain, else a link to it in DATA_HOME/verbalo.
write_desktop_entry() {
  local template=$1 app=$2 data_home=$3
  local program=$app
  if [ "$(desktop_exec_argument "$app")" != "$app" ]; then
    mkdir -p "$data_home/verbalo"
    ln -sfn "$app" "$data_home/verbalo/verbalo"
    program=$data_home/verbalo/verbalo
  fi
  mkdir -p "$data_home/applications"
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in
      'Exec=verbalo '*) printf 'Exec=%s %s\n' "$(desktop_exec_argument "$program")" "${line#Exec=verbalo }" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done <"$template" >"$data_home/applications/verbalo.desktop"
}

# Installs Verbalo's icon (Icon=verbalo in the desktop entry) into DATA_HOME's hicolor theme
# with the build's ICON_WRITER (tools/app_icons).
install_icons() {
  local icon_writer=$1 data_home=$2
  "$icon_writer" "$data_home/icons/hicolor" || return 1
  if command -v gtk-update-icon-cache >/dev/null 2>&1; then
    gtk-update-icon-cache --quiet --ignore-theme-index "$data_home/icons/hicolor" >/dev/null 2>&1 || true
  fi
}

# Makes the build in BUILD_DIR (of the checkout ROOT) the handler of verbalo:// and verbalo-dev://
# addresses and installs its icon. The tools' output goes to BUILD_DIR/registration.log; what the
# user should know, to descriptor 3.
register_build() {
  local root=$1 build_dir=$2
  command -v xdg-mime >/dev/null 2>&1 || return 0
  local data_home=${XDG_DATA_HOME:-$HOME/.local/share}
  write_desktop_entry "$root/resources/verbalo.desktop" "$build_dir/verbalo" "$data_home" || return 1
  install_icons "$build_dir/tools/app_icons/app_icons" "$data_home" || echo "The icon could not be installed: Verbalo runs without it." >&3
  xdg-mime default verbalo.desktop x-scheme-handler/verbalo x-scheme-handler/verbalo-dev || return 1
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database "$data_home/applications" || true
  fi
}

# Runs register_build ROOT BUILD_DIR in the background, saying once when it fails (Verbalo runs all
# the same). Sets registering to its process.
start_registration() {
  local log=$2/registration.log
  {
    register_build "$1" "$2" 3>&2 >"$log" 2>&1 ||
      echo "Verbalo could not register itself as the handler of verbalo:// addresses (see $log): it runs, but a browser sign-in may not return to it." >&2
  } &
  registering=$!
}

# What listens on HOST:PORT: "verbalo" (a Verbalo backend), "other" or "free".
backend_state() {
  local host=$1 port=$2 reply
  reply=$( (
    exec 3<>"/dev/tcp/$host/$port" || exit 1
    echo connected
    printf 'GET /auth/verify HTTP/1.1\r\nHost: %s:%s\r\nConnection: close\r\n\r\n' "$host" "$port" >&3
    timeout 2 cat <&3
  ) 2>/dev/null || true)
  if [ -z "$reply" ]; then
    echo free
  elif [[ $reply == *'"code":"not_authenticated"'* ]]; then
    echo verbalo
  else
    echo other
  fi
}

# Makes sure a Verbalo backend listens on HOST:PORT: reuses one that already does, else starts
# PROGRAM there with its output in LOG and waits until it answers. Sets backend_pid to the
# process it started (empty when it reused one). Fails, saying why, when another program holds
# the port or the backend does not start.
ensure_backend() {
  local program=$1 host=$2 port=$3 log=$4
  backend_pid=
  case $(backend_state "$host" "$port") in
    verbalo)
      echo "A Verbalo backend is already listening on http://$host:$port: using it."
      return 0
      ;;
    other)
      echo "Port $port on $host is taken by another program, and Verbalo expects its backend there." >&2
      echo "Stop that program and run this again." >&2
      return 1
      ;;
  esac
  "$program" --host "$host" --port "$port" >"$log" 2>&1 &
  backend_pid=$!
  local attempt
  for ((attempt = 0; attempt < 100; attempt++)); do
    if [ "$(backend_state "$host" "$port")" = verbalo ]; then
      echo "Verbalo backend listening on http://$host:$port (its log: $log)."
      return 0
    fi
    kill -0 "$backend_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "The backend did not start. The end of $log:" >&2
  tail -n 20 "$log" >&2
  kill "$backend_pid" 2>/dev/null || true
  backend_pid=
  return 1
}

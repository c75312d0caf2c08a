#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Verbalo need.
# Quick when everything is already there: apt-get update runs only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkgconf git ccache
  qt6-base-dev qt6-svg-dev qt6-websockets-dev qt6-httpserver-dev libqt6sql6-sqlite
  qcoro-qt6-dev qtkeychain-qt6-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev libplist-dev
  libpoppler-cpp-dev libsqlite3-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-shape0-dev libxcb-xfixes0-dev libpulse-dev
  fonts-materialdesignicons-webfont
  dbus dbus-x11 gnome-keyring libsecret-tools
  xvfb openbox xcompmgr x11-utils xdg-utils xdotool desktop-file-utils
  pulseaudio pulseaudio-utils trayer
  libpocketsphinx-dev pocketsphinx-en-us
  libsoxr-dev libspeexdsp-dev espeak-ng sox valgrind
)

# This runs before every build and every start of the app. dpkg's database changes whenever a
# package is installed or removed: a check of this very list made since then still holds (each
# list has its own mark, so checkouts that need other packages never take each other's).
list_sum=$(printf '%s\n' "${packages[@]}" | cksum | cut -d ' ' -f 1)
stamp=${XDG_CACHE_HOME:-$HOME/.cache}/verbalo/packages-checked-$list_sum
if [ "$stamp" -nt /var/lib/dpkg/status ]; then
  exit 0
fi
remember_check() {
  if mkdir -p "$(dirname "$stamp")" 2>/dev/null; then
    touch "$stamp" 2>/dev/null || true
  fi
}

# One query for all of them.
installed=" $(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null |
  awk '$2 == "ii" { printf "%s ", $1 }') "
missing=()
for p in "${packages[@]}"; do
  if [[ $installed != *" $p "* ]]; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  remember_check
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
remember_check

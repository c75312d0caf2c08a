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
  fonts-materialdesignicons-webfont fonts-quicksand
  dbus dbus-x11 gnome-keyring libsecret-tools
  xvfb openbox xfwm4 metacity xcompmgr x11-utils xdg-utils xdotool desktop-file-utils
  x11-xserver-utils xserver-xorg-core xserver-xorg-video-dummy
  pulseaudio pulseaudio-utils trayer
  libpocketsphinx-dev pocketsphinx-en-us
  libsoxr-dev libspeexdsp-dev espeak-ng sox valgrind
)

fail() {
  echo "install.sh: $*" >&2
  exit 1
}

# shellcheck source=scripts/user-home.sh
source "$(dirname "${BASH_SOURCE[0]}")/user-home.sh"

# This runs before every build and every start of the app. dpkg's database changes whenever a
# package is installed or removed: a check of this very list made since then still holds (each
# list has its own mark, so checkouts that need other packages never take each other's).
list_sum=$(printf '%s\n' "${packages[@]}" | cksum | cut -d ' ' -f 1)
stamp=${XDG_CACHE_HOME:-$HOME/.cache}/verbalo/packages-checked-$list_sum
if [ "$stamp" -nt /var/lib/dpkg/status ]; then
  exit 0
fi
remember_check() {
  if mkdir -p "${stamp%/*}" 2>/dev/null; then
    touch "$stamp" 2>/dev/null || true
  fi
}

command -v dpkg-query >/dev/null 2>&1 ||
  fail "dpkg-query was not found: Verbalo's set-up needs Debian 12 (or a system with dpkg and apt-get)."

# One query for all of them. dpkg-query exits 1 when any of them was never installed (as on every
# fresh machine) and names those on its error output: what it printed is still the answer.
query=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null) || true
installed=" $(awk '$2 == "ii" { printf "%s ", $1 }' <<<"$query") "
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

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 ||
    fail "${#missing[@]} packages are missing and installing them needs root: run this as root, or install sudo (as root: apt-get install sudo) and add yourself to the sudo group."
  sudo_cmd=(sudo)
fi

echo "Installing ${#missing[@]} missing Debian packages: ${missing[*]}"
echo "A first install downloads and sets up several hundred megabytes and takes a few minutes."
export DEBIAN_FRONTEND=noninteractive
echo "Updating the package lists (apt-get update)..."
"${sudo_cmd[@]}" apt-get update -q ||
  fail "apt-get update failed (see above): check the network and the package sources in /etc/apt/sources.list, then run this again."
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}" ||
  fail "apt-get install failed (see above): fix what apt-get reports (often a package source or a held package), then run this again."
echo "The packages are installed."
remember_check

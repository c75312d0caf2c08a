# shellcheck shell=bash
# Sourced by the scripts that keep files in the user's home folder. A shell may have no HOME (su -c,
# cron, a service, env -i): it is taken from the password database, as a login would set it, so the
# scripts and the app they start find the user's settings, caches and desktop entries where they are.
if [ -z "${HOME:-}" ]; then
  HOME=$(getent passwd "$(id -u)" | cut -d : -f 6) || HOME=
  if [ -z "$HOME" ]; then
    echo "${0##*/}: HOME is not set and the password database names no home folder for user $(id -u): set HOME and run this again." >&2
    exit 1
  fi
  export HOME
fi

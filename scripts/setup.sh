#!/usr/bin/env bash
# Installs what the build, the tests and the end-to-end games need, when it is missing (Debian; run as root).
set -euo pipefail

# Optional argument "gui": also the GUIs and X tools of the manual GUI checks (scripts/gui/); the test
# command does not use them.
packages=(cmake g++ make libgtest-dev libgmock-dev clang libclang-rt-14-dev man-db xvfb xdotool xboard hoichess phalanx stockfish libgaviotatb-dev gaviotatb polyglot gnuchess-book)
if [ "${1:-}" = gui ]; then
  packages+=(pychess gnome-chess chessx scid imagemagick openbox wmctrl x11-utils)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

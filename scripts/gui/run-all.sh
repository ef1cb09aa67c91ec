#!/usr/bin/env bash
# Runs every GUI check in turn against one engine binary and prints the summaries.
# Usage: scripts/gui/run-all.sh [engine binary] [output directory]   (default /tmp/kelvane-gui)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="$(realpath "${1:-$here/../../build/release/kelvane}")"
out="${2:-/tmp/kelvane-gui}"
mkdir -p "$out"
failed=()
for gui in pychess gnome-chess chessx scid xboard-menus; do
  echo "=== $gui"
  if timeout 900 "$here/$gui.sh" "$binary" "$out/$gui" >"$out/$gui.txt" 2>&1; then
    result=passed
  else
    result=FAILED
    failed+=("$gui")
  fi
  grep -E ': (ok|FAILED):' "$out/$gui.txt"
  echo "$gui: $result (full output $out/$gui.txt, log $out/$gui/engine.log)"
done
echo
if [ ${#failed[@]} -ne 0 ]; then
  echo "GUI checks: failed in ${failed[*]}"
  exit 1
fi
echo "GUI checks: all passed"

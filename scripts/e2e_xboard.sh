#!/usr/bin/env bash
# End-to-end games: Kelvane plays hoichess in xboard's match mode under a headless X server, with
# several time controls and with and without pondering; the saved PGN must show every game finished,
# no illegal move, no time forfeit and no crash.
# Usage: scripts/e2e_xboard.sh [kelvane binary] [games per time control]
#   E2E_KEEP=1 keeps the work directory (PGN and xboard debug logs) for inspection.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$root/build/release/kelvane}")"
games="${2:-2}"
xboard=/usr/games/xboard
opponent="/usr/games/hoichess -x"

for tool in "$xboard" /usr/games/hoichess Xvfb; do
  command -v "$tool" >/dev/null 2>&1 || { echo "e2e: FAIL: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done
[ -x "$binary" ] || { echo "e2e: FAIL: no engine binary at $binary"; exit 1; }

work="$(mktemp -d /tmp/kelvane-e2e-XXXXXX)"
xvfb_pid=""
match_pid=""
cleanup() {
  if [ -n "$match_pid" ]; then kill -- -"$match_pid" 2>/dev/null; wait "$match_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  if [ "${E2E_KEEP:-0}" = 1 ]; then echo "e2e: logs kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A free display.
. "$root/scripts/e2e/xvfb.sh"
start_xvfb 90 189 "$work/xvfb.log" || { echo "e2e: FAIL: could not start Xvfb"; exit 1; }

# One match: name, seconds a game may take at most, xboard time control options.
failures=0
match() {
  local name="$1" limit="$2"
  shift 2
  local dir="$work/$name"
  mkdir -p "$dir/home" "$dir/engine" "$dir/opponent"
  echo "e2e: $name: $games games, xboard $*"
  # xboard runs in a process group of its own, so that it and its engines can be ended together.
  HOME="$dir/home" DISPLAY="$display" setsid "$xboard" -fcp "$binary" -fd "$dir/engine" -scp "$opponent" \
    -sd "$dir/opponent" -matchGames "$games" -sgf "$dir/games.pgn" -saveSettingsOnExit false \
    -popupExitMessage false -adjudicateDrawMoves 150 -debug -nameOfDebugFile "$dir/xboard.debug" "$@" >"$dir/xboard.out" 2>&1 &
  match_pid=$!
  local waited=0 budget=$((games * limit + 20))
  while kill -0 "$match_pid" 2>/dev/null && [ "$waited" -lt "$budget" ]; do
    sleep 1
    waited=$((waited + 1))
  done
  if kill -0 "$match_pid" 2>/dev/null; then
    echo "e2e: FAIL: $name did not finish within ${budget}s"
    failures=$((failures + 1))
  fi
  kill -- -"$match_pid" 2>/dev/null
  wait "$match_pid" 2>/dev/null
  match_pid=""
  "$root/scripts/e2e/check_pgn.sh" "$dir/games.pgn" "$games" "$dir/xboard.debug" || failures=$((failures + 1))
}

# Sudden death without pondering; 40 moves per control with pondering; a small increment with pondering.
match sudden-death 40 -tc 0:10 -inc 0 -xponder
match moves-per-control 40 -tc 0:10 -mps 40 -ponder
match increment 80 -tc 0:04 -inc 0.2 -ponder

if [ "$failures" -ne 0 ]; then
  echo "e2e: $failures match(es) failed"
  exit 1
fi
echo "e2e: all matches passed"

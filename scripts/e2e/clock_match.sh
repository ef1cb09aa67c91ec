#!/usr/bin/env bash
# A match of Kelvane against an opponent in xboard (the end-to-end match runner), kept for measuring: the
# score, and how much of its clock Kelvane used in each game.
# Usage: scripts/e2e/clock_match.sh BINARY GAMES OUT-DIR XBOARD-OPTION...
#   opponent="CMD" chooses the opponent (default hoichess); KELVANE_INI="LINES" is written into the engine's
#   kelvane.ini; LIMIT is the most seconds a game may take (default 200). OUT-DIR receives games.pgn,
#   xboard.debug and clock.txt.
# Clock use of one game: the time xboard charged for Kelvane's moves (from the line that gave it the turn to
# its move), against the clock it had (the base time and one increment per move it made, from -tc and -inc).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
binary="$(realpath "$1")"
games="$2"
out="$3"
shift 3
xboard=/usr/games/xboard
mkdir -p "$out"
. "$root/scripts/e2e/match.sh"
e2e_start clock kelvane-clock 300 499 "$xboard" Xvfb
mkdir -p "$work/m/engine"
[ -n "${KELVANE_INI:-}" ] && printf '%s\n' "$KELVANE_INI" >"$work/m/engine/kelvane.ini"
e2e_match m "${LIMIT:-200}" "$binary" "$@"
cp "$work/m/games.pgn" "$work/m/xboard.debug" "$out/" 2>/dev/null
tc="" inc=0
while [ $# -gt 0 ]; do
  case "$1" in -tc) tc="$2"; shift ;; -inc) inc="$2"; shift ;; esac
  shift
done
python3 "$root/scripts/e2e/clock_use.py" "$out/xboard.debug" "$out/games.pgn" "$tc" "$inc" >"$out/clock.txt"
tail -1 "$out/clock.txt"
exit "$failures"

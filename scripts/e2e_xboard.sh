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

# A free display: no lock file and no socket, and a server that stays up.
display=""
for n in $(seq 90 189); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -nolisten tcp -screen 0 1024x768x24 >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
[ -n "$display" ] || { echo "e2e: FAIL: could not start Xvfb"; exit 1; }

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

# Sudden death without pondering (ten and five seconds a game); 40 moves per control with pondering; a small
# increment with pondering. xboard uses ping throughout, since the engine announces it.
match sudden-death 40 -tc 0:10 -inc 0 -xponder
match sudden-death-5 30 -tc 0:05 -inc 0 -xponder
match moves-per-control 80 -tc 0:10 -mps 40 -ponder
match increment 80 -tc 0:04 -inc 0.2 -ponder

# xboard's menus while the engine thinks: New Game (Ctrl+N) must end the search at once with no stale move,
# and Move Now (Ctrl+M) must bring the move at once. Keys go to the window under the pointer (no window
# manager). The engine plays White in a five-minute game, so it would think for seconds on its own.
gui_actions() {
  local dir="$work/gui-actions" log="$work/gui-actions/xboard.debug"
  mkdir -p "$dir/home" "$dir/engine"
  echo "e2e: gui-actions: New Game and Move Now while the engine thinks"
  if ! command -v xdotool >/dev/null 2>&1; then
    echo "e2e: FAIL: xdotool is not installed (scripts/setup.sh installs it)"
    failures=$((failures + 1))
    return
  fi
  HOME="$dir/home" DISPLAY="$display" setsid "$xboard" -fcp "$binary" -fd "$dir/engine" -initialMode MachineWhite \
    -tc 5 -saveSettingsOnExit false -popupExitMessage false -debug -nameOfDebugFile "$log" >"$dir/xboard.out" 2>&1 &
  match_pid=$!
  # Waits until the debug log has a line matching the pattern (up to 20 s).
  seen() { for _ in $(seq 200); do grep -qE "$1" "$log" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
  local ok=1
  seen '>first : go$' && sleep 2 || ok=0
  DISPLAY="$display" xdotool mousemove 200 200 && sleep 0.3
  DISPLAY="$display" xdotool key ctrl+n
  seen '>first : new$' || ok=0
  sleep 2
  DISPLAY="$display" xdotool key ctrl+w
  seen '>first : go$' || ok=0
  sleep 2
  DISPLAY="$display" xdotool key ctrl+m
  seen '>first : [?]$' && seen '<first : move ' || ok=0
  sleep 1
  kill -- -"$match_pid" 2>/dev/null
  wait "$match_pid" 2>/dev/null
  match_pid=""
  # From the log (times in milliseconds): no move between the first go and the second, the pong after
  # New Game within a second of it, and the move within a second of "?".
  awk -v ok="$ok" '
    { t = $1 + 0 }
    / >first : go$/ { gos++ }
    / <first : move / { if (gos == 1) stale++; if (asked && !moved) { moved = t - asked } }
    / >first : new$/ && gos == 1 { newAt = t }
    / >first : ping / && newAt && !pingAt { pingAt = t; want = $NF }
    / <first : pong / && pingAt && $NF == want && !pongAt { pongAt = t }
    / >first : [?]$/ { asked = t }
    END {
      bad = !ok
      if (gos < 2) { print "e2e: FAIL: gui-actions: xboard did not restart the engine"; bad = 1 }
      if (stale) { print "e2e: FAIL: gui-actions: a move of the old search came after New Game"; bad = 1 }
      if (!pongAt || pongAt - pingAt > 1000) { print "e2e: FAIL: gui-actions: New Game not answered at once"; bad = 1 }
      if (!asked || !moved || moved > 1000) { print "e2e: FAIL: gui-actions: Move Now did not bring the move"; bad = 1 }
      if (!bad) printf "e2e: gui-actions: New Game answered in %d ms, Move Now in %d ms\n", pongAt - pingAt, moved
      exit bad
    }' "$log" || failures=$((failures + 1))
}
gui_actions

if [ "$failures" -ne 0 ]; then
  echo "e2e: $failures match(es) failed"
  exit 1
fi
echo "e2e: all matches passed"

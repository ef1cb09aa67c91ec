#!/usr/bin/env bash
# End-to-end games in the UCI mode: xboard runs Kelvane through polyglot (the UCI-to-xboard adapter) against
# hoichess under a headless X server, without and with pondering. The saved PGN must show every game
# finished with no illegal move, no time forfeit and no crash, and polyglot's log must show nothing but
# UCI from Kelvane after its "uciok".
# Usage: scripts/e2e_uci.sh [kelvane binary] [games per match]
#   E2E_KEEP=1 keeps the work directory (PGN, xboard and polyglot logs) for inspection.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$root/build/release/kelvane}")"
games="${2:-2}"
xboard=/usr/games/xboard
polyglot=/usr/games/polyglot
opponent="/usr/games/hoichess -x"

for tool in "$xboard" "$polyglot" /usr/games/hoichess Xvfb; do
  command -v "$tool" >/dev/null 2>&1 || { echo "e2e-uci: FAIL: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done
[ -x "$binary" ] || { echo "e2e-uci: FAIL: no engine binary at $binary"; exit 1; }

work="$(mktemp -d /tmp/kelvane-e2e-uci-XXXXXX)"
xvfb_pid=""
match_pid=""
cleanup() {
  if [ -n "$match_pid" ]; then kill -- -"$match_pid" 2>/dev/null; wait "$match_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  if [ "${E2E_KEEP:-0}" = 1 ]; then echo "e2e-uci: logs kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A free display.
. "$root/scripts/e2e/xvfb.sh"
start_xvfb 190 289 "$work/xvfb.log" || { echo "e2e-uci: FAIL: could not start Xvfb"; exit 1; }

# One match: name, seconds a game may take at most, xboard time control options.
failures=0
match() {
  local name="$1" limit="$2"
  shift 2
  local dir="$work/$name"
  mkdir -p "$dir/home" "$dir/engine" "$dir/opponent"
  echo "e2e-uci: $name: $games games, polyglot under xboard $*"
  local engine="$polyglot -noini -log true -lf $dir/polyglot.log -ec $binary -ed $dir/engine"
  HOME="$dir/home" DISPLAY="$display" setsid "$xboard" -fcp "$engine" -fd "$dir/engine" -scp "$opponent" \
    -sd "$dir/opponent" -matchGames "$games" -sgf "$dir/games.pgn" -saveSettingsOnExit false \
    -popupExitMessage false -adjudicateDrawMoves 150 -debug -nameOfDebugFile "$dir/xboard.debug" "$@" >"$dir/xboard.out" 2>&1 &
  match_pid=$!
  local waited=0 budget=$((games * limit + 20))
  while kill -0 "$match_pid" 2>/dev/null && [ "$waited" -lt "$budget" ]; do
    sleep 1
    waited=$((waited + 1))
  done
  if kill -0 "$match_pid" 2>/dev/null; then
    echo "e2e-uci: FAIL: $name did not finish within ${budget}s"
    failures=$((failures + 1))
  fi
  kill -- -"$match_pid" 2>/dev/null
  wait "$match_pid" 2>/dev/null
  match_pid=""
  "$root/scripts/e2e/check_pgn.sh" "$dir/games.pgn" "$games" "$dir/xboard.debug" || failures=$((failures + 1))
  # After "uciok" Kelvane speaks nothing but UCI; polyglot never saw an illegal move from it.
  local log="$dir/polyglot.log"
  if [ ! -s "$log" ]; then
    echo "e2e-uci: FAIL: $name: no polyglot log"
    failures=$((failures + 1))
    return
  fi
  local foreign
  foreign="$(sed -n 's/^[0-9.]* Engine->Adapter: //p' "$log" | awk 'seen && !/^(info |bestmove |readyok$|id |option |uciok$|EOF$)/; /^uciok$/ { seen = 1 }' | head -5)"
  if [ -n "$foreign" ]; then
    echo "e2e-uci: FAIL: $name: lines that are not UCI:"; echo "$foreign"
    failures=$((failures + 1))
  fi
  if grep -i -E "illegal|unknown engine command|bestmove \(none\)" "$log" | head -3 | grep -q .; then
    echo "e2e-uci: FAIL: $name: polyglot log:"; grep -i -E "illegal|unknown engine command|bestmove \(none\)" "$log" | head -3
    failures=$((failures + 1))
  fi
  local searches ponders
  searches="$(grep -c 'Adapter->Engine: go ' "$log")"
  ponders="$(grep -c 'Adapter->Engine: go .*ponder' "$log")"
  echo "e2e-uci: $name: $searches searches, $ponders of them ponder searches, $(grep -c 'Adapter->Engine: ponderhit' "$log") ponderhits"
}

# Sudden death without pondering; an increment with pondering (go ponder, ponderhit and stop).
match sudden-death 40 -tc 0:10 -inc 0 -xponder
match increment-ponder 80 -tc 0:04 -inc 0.2 -ponder

if [ "$failures" -ne 0 ]; then
  echo "e2e-uci: $failures check(s) failed"
  exit 1
fi
echo "e2e-uci: all matches passed"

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

. "$root/scripts/e2e/match.sh"
e2e_start e2e-uci kelvane-e2e-uci 190 289 "$xboard" "$polyglot" /usr/games/hoichess Xvfb

# One match: name, seconds a game may take at most, xboard time control options.
match() {
  local name="$1" limit="$2"
  shift 2
  local dir="$work/$name"
  echo "e2e-uci: $name: $games games, polyglot under xboard $*"
  e2e_match "$name" "$limit" "$polyglot -noini -log true -lf $dir/polyglot.log -ec $binary -ed $dir/engine" "$@"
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

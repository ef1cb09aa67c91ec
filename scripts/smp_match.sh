#!/usr/bin/env bash
# Strength of the parallel search: Kelvane on N threads (default 4) against Kelvane on one thread, in
# xboard's match mode under a headless X server, without pondering, from the benchmark positions (each
# played with both colours). Several matches may run side by side, each on its own share of the positions.
# Prints the N-thread engine's score and the Elo difference with its 95% error. Not part of the test command.
# Usage: scripts/smp_match.sh [kelvane binary] [games per match] [matches side by side] [threads] [tc] [inc]
#   (defaults: build/release/kelvane, 40, 1, 4, 0:10, 0.1); E2E_KEEP=1 keeps the PGNs and logs.
#   CORES="0-4 5-9" pins match i (its xboard and both engines) to the i-th core list with taskset;
#   HASH=MB is the table size xboard gives both engines (its "memory"; default 64).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$root/build/release/kelvane}")"
games="${2:-40}"
runs="${3:-1}"
threads="${4:-4}"
tc="${5:-0:10}"
inc="${6:-0.1}"
xboard=/usr/games/xboard
read -r -a core_sets <<<"${CORES:-}"
hash="${HASH:-64}"

. "$root/scripts/e2e/match.sh"
e2e_start smp-match kelvane-smp 190 289 "$xboard" Xvfb
positions="$root/tests/data/bench.fen"
total=$(grep -c . "$positions")
per=$(( (total + runs - 1) / runs ))
# xboard sends its own "cores N" to both engines alike: the engines here drop it and keep the THREADS of
# their configuration files.
engine="$work/engine.sh"
printf '#!/bin/sh\nsed -u "/^cores /d" | exec "%s"\n' "$binary" >"$engine"
chmod +x "$engine"
pids=()
for r in $(seq "$runs"); do
  dir="$work/run$r"
  mkdir -p "$dir/home" "$dir/many" "$dir/one"
  printf 'THREADS %s\n' "$threads" >"$dir/many/kelvane.ini"
  printf 'THREADS 1\n' >"$dir/one/kelvane.ini"
  # This match's positions: its own slice of the list, repeated when the games need more.
  slice=$(sed -n "$(( (r - 1) * per + 1 )),$(( r * per ))p" "$positions")
  for _ in $(seq $(( games / (2 * per) + 1 ))); do echo "$slice"; done >"$dir/positions.fen"
  private_xboard "$dir/home"
  pin=()
  if [ "${#core_sets[@]}" -gt 0 ]; then pin=(taskset -c "${core_sets[$(( (r - 1) % ${#core_sets[@]} ))]}"); fi
  HOME="$dir/home" DISPLAY="$display" setsid "${pin[@]}" "${xboard_run[@]}" "$xboard" -fcp "$engine" -fd "$dir/many" \
    -scp "$engine" -sd "$dir/one" -firstPgnName "Kelvane-${threads}T" -secondPgnName "Kelvane-1T" \
    -matchGames "$games" -lpf "$dir/positions.fen" -lpi -2 -tc "$tc" -inc "$inc" -xponder -defaultHashSize "$hash" \
    -sgf "$dir/games.pgn" -saveSettingsOnExit false -popupExitMessage false -adjudicateDrawMoves 150 \
    -autoCallFlag true -animateMoving false -debug -nameOfDebugFile "$dir/xboard.debug" >"$dir/xboard.out" 2>&1 &
  pids+=($!)
done
echo "smp-match: $runs match(es) of $games games, ${threads} threads against 1, $tc + $inc, memory $hash MB${CORES:+, cores $CORES}"
while :; do
  alive=0
  for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
  [ "$alive" = 0 ] && break
  sleep 5
done
for p in "${pids[@]}"; do kill -- -"$p" 2>/dev/null; done
cat "$work"/run*/games.pgn 2>/dev/null | awk -v many="Kelvane-${threads}T" '
  /^\[White / { white = $0 } /^\[Black / { black = $0 }
  /^\[Result / {
    r = $2; gsub(/[]"]/, "", r)
    if (r != "1-0" && r != "0-1" && r != "1/2-1/2") next
    mine = index(white, many) ? "w" : index(black, many) ? "b" : ""
    if (mine == "") next
    n++
    if (r == "1/2-1/2") d++
    else if ((r == "1-0") == (mine == "w")) w++
    else l++
    if (r ~ /time|forfeit/) tf++
  }
  END {
    if (n == 0) { print "smp-match: no finished games"; exit 1 }
    s = (w + d / 2) / n
    var = (w * (1 - s) ^ 2 + d * (0.5 - s) ^ 2 + l * s ^ 2) / n
    se = sqrt(var / n)
    lo = s - 1.96 * se; hi = s + 1.96 * se
    printf "smp-match: %d games: +%d =%d -%d, score %.1f%%\n", n, w, d, l, 100 * s
    elo = function_elo(s); elolo = function_elo(lo); elohi = function_elo(hi)
    printf "smp-match: Elo %+.0f (95%%: %+.0f to %+.0f)\n", elo, elolo, elohi
  }
  function function_elo(x) { if (x <= 0) return -999; if (x >= 1) return 999; return -400 * log(1 / x - 1) / log(10) }'
grep -h 'time forfeit\|illegal\|crash' "$work"/run*/games.pgn 2>/dev/null | sort | uniq -c | head -5

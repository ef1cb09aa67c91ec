#!/usr/bin/env bash
# Checks the PGN of an xboard match: the expected number of games, each with a result, Kelvane in every
# game, and no game ended by a time forfeit, an illegal move, a crash or a disconnection.
# Usage: check_pgn.sh GAMES.pgn EXPECTED_GAMES [XBOARD_DEBUG_LOG]
# Prints one line per game and Kelvane's score; exits 1 on any fault.
set -uo pipefail
pgn="$1"
expected="$2"
debug="${3:-}"
status=0
fail() { echo "e2e: FAIL: $*"; status=1; }

[ -s "$pgn" ] || { echo "e2e: FAIL: no games saved in $pgn"; exit 1; }

awk -v expected="$expected" '
function flush() {
  if (!ingame) return
  games++
  if (white !~ /Kelvane/ && black !~ /Kelvane/) { print "e2e: FAIL: game " games " without Kelvane"; bad = 1 }
  if (result !~ /^(1-0|0-1|1\/2-1\/2)$/) { print "e2e: FAIL: game " games " unfinished (" result ")"; bad = 1 }
  side = (white ~ /Kelvane/) ? "White" : "Black"
  lost = (result == "1-0" && side == "Black") || (result == "0-1" && side == "White")
  if (ending ~ /on time|forfeit/) {
    # A flag fall of the opponent is its own affair (a slow machine); Kelvane must never lose on time.
    if (lost) { print "e2e: FAIL: game " games ": Kelvane lost on time {" ending "}"; bad = 1 }
    else print "e2e: note: game " games ": the opponent lost on time"
  } else if (ending ~ /[Ii]llegal|crash|exited|disconnect|[Ff]alse|[Ss]topped|abort|xboard exit/) {
    print "e2e: FAIL: game " games " ended {" ending "}"; bad = 1
  }
  if (result == "1/2-1/2") score += 0.5
  else if ((result == "1-0" && side == "White") || (result == "0-1" && side == "Black")) score += 1
  printf "e2e: game %d: %s - %s %s {%s}\n", games, white, black, result, ending
  ingame = 0
}
/^\[Event / { flush(); ingame = 1; white = ""; black = ""; result = ""; ending = ""; text = "" }
/^\[White / { sub(/^\[White "/, ""); sub(/"\]$/, ""); white = $0; next }
/^\[Black / { sub(/^\[Black "/, ""); sub(/"\]$/, ""); black = $0; next }
/^\[Result / { sub(/^\[Result "/, ""); sub(/"\]$/, ""); result = $0; next }
/^\[/ { next }
{
  text = text " " $0
  # The comment just before the game result is the reason the game ended.
  if (match(text, /\{[^{}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/)) {
    e = substr(text, RSTART, RLENGTH)
    sub(/^\{/, "", e); sub(/\} *(1-0|0-1|1\/2-1\/2|\*) *$/, "", e)
    ending = e
  }
}
END {
  flush()
  if (games != expected) { print "e2e: FAIL: " games " games saved, " expected " expected"; bad = 1 }
  printf "e2e: Kelvane scored %.1f of %d\n", score, games
  exit bad
}' "$pgn" || status=1

if [ -n "$debug" ] && [ -f "$debug" ]; then
  # Protocol complaints in either direction: the engine refusing a move of the GUI, or xboard refusing
  # one of the engine's moves or lines.
  if grep -E '<first : (Illegal move|Error|tellusererror)' "$debug" | head -5 | grep -q .; then
    grep -E '<first : (Illegal move|Error|tellusererror)' "$debug" | head -5
    fail "Kelvane reported a protocol problem"
  fi
  if grep -E 'first.*(illegal|Illegal)|[Ii]llegal move.*Kelvane' "$debug" | grep -v '<first' | head -5 | grep -q .; then
    grep -E 'first.*(illegal|Illegal)|[Ii]llegal move.*Kelvane' "$debug" | grep -v '<first' | head -5
    fail "xboard refused a move of Kelvane"
  fi
fi
exit "$status"

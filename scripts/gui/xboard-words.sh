#!/usr/bin/env bash
# xboard's words for node-counted time and tablebases, headless: one match game of Kelvane (first engine,
# "nps" from -firstNPS, "egtpath gaviota" from -egtFormats) against Kelvane, in xboard's match mode. Checks
# in xboard's debug log: the features announce nps and egt, the tables are read once although xboard sends
# the path before each new, the first engine's searches count their time in nodes and its clock never runs
# out, and the game ends with a result and without error lines.
# Usage: scripts/gui/xboard-words.sh [engine binary]   (E2E_KEEP=1 keeps the work directory)
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
binary="$(realpath "${1:-$root/build/release/kelvane}")"
xboard=/usr/games/xboard
tables=/usr/share/gaviotatb/gtb4
rate=100000
. "$root/scripts/e2e/match.sh"
e2e_start xboard-words kelvane-xboard-words 140 189 "$xboard" Xvfb
[ -f "$tables/kqk.gtb.cp4" ] || { echo "xboard-words: FAIL: no Gaviota tables in $tables"; exit 1; }
dir="$work/match"
mkdir -p "$dir/first" "$dir/second"
log="$dir/xboard.debug"
e2e_xboard "$dir" -fcp "$binary" -fd "$dir/first" -scp "$binary" -sd "$dir/second" -mg 1 -tc 0:20 -inc 0 \
  -firstNPS "$rate" -egtFormats "gaviota:$tables" -matchMode true -xanimate -saveSettingsOnExit false \
  -popupExitMessage false -debug -nameOfDebugFile "$log"
for _ in $(seq 240); do kill -0 "$match_pid" 2>/dev/null || break; sleep 0.5; done
e2e_stop_xboard

check() {   # check DESCRIPTION COMMAND...
  if "${@:2}" >/dev/null 2>&1; then echo "xboard-words: ok: $1"; else echo "xboard-words: FAIL: $1"; failures=$((failures + 1)); fi
}
check "nps=1 and egt=\"gaviota\" announced" grep -qE '<first : feature .*nps=1 egt="gaviota"' "$log"
check "xboard sends nps $rate" grep -qE ">first : nps $rate\$" "$log"
check "xboard sends egtpath gaviota" grep -qE ">first : egtpath gaviota $tables\$" "$log"
check "the tables are read once" test "$(grep -c '<first : Egtbs initializated(3)' "$log")" = 1
check "the game ends with a result" grep -qE '>first : result (1-0|0-1|1/2-1/2)' "$log"
check "no error lines" bash -c "! grep -qE '<(first|second): (Error|tellusererror|Illegal)' '$log'"
# The first engine's own searches (thinking lines between xboard's "time" and the engine's "move") count
# their time in nodes: none takes more than half its clock (rate x clock / 2 nodes), and the clock never
# runs out.
check "each search counts its time in nodes" awk -v rate="$rate" '
  / >first : time [0-9]+$/ { clock = $NF * 10; thinking = 1; next }
  / <first : move / { thinking = 0; moves++; next }
  thinking && / <first : +[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ / {
    if ($7 > rate * clock / 1000 / 2) { print "over budget: " $0; bad = 1 } }
  END { exit bad || moves < 10 }' "$log"
check "no loss on time" bash -c "! grep -qiE '>first : result .*(time|flag)' '$log'"
echo "xboard-words: $(grep -c '<first : move' "$log") moves of the first engine; $failures failures"
exit $((failures > 0))

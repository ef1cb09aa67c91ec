#!/usr/bin/env bash
# Scid with Kelvane, headless: registration (~/.scid4.7/config/engines.dat, Kelvane twice: as an xboard
# engine and as a UCI engine) and listing (Tools > Analysis Engine...), analysis with White to move and with
# Black to move (Tools > Start engine 1), and games through the analysis window's "automove" button (Scid's
# way to play an xboard engine: the engine's best move is played for the side to move), with Kelvane as
# Black and as White. Then, in a second Scid session, serious games (Play > Serious game, UCI engines only)
# against Kelvane as a UCI engine at 1 min + 1 s, Kelvane Black and White: a bestmove for each go, legal in
# the position Scid sent (stockfish checks), only UCI lines from the engine. Ends with a summary of the
# engine log.
# Usage: scripts/gui/scid.sh [engine binary] [output directory]   (default /tmp/kelvane-gui-scid)
set -uo pipefail
GUI_NAME=scid
source "$(dirname "$0")/lib.sh"
gui_init "$@"

cfg="$HOME/.scid4.7/config"
mkdir -p "$cfg"
# An entry of the engine list in the format Scid writes (UCI 0 = xboard protocol, UCI 1 = UCI):
# engine_entry NAME UCI
engine_entry() {
  cat <<EOF
engine {
  Name {$1}
  Cmd  {$gui_logger}
  Args {}
  Dir  {$KELVANE_DIR}
  Elo  0
  Time 0
  URL  {}
  UCI $2
  UCIoptions {}
}

EOF
}
# Tools > Start engine 1 starts the first engine of the list: Kelvane as an xboard engine.
{ printf '# Analysis engines list file for Scid\n\n'; engine_entry Kelvane 0; engine_entry 'Kelvane UCI' 1; } >"$cfg/engines.dat"

start_scid() {
  gui_spawn "scid-$1.out" /usr/games/scid
  gui_wait_window 'Scid - ' 30 >/dev/null || { echo "$GUI_NAME: FAIL: no window"; gui_shot no-window; gui_summary; exit 1; }
  sleep 2
  gui_wait_window 'Tip of the Day' 5 >/dev/null && wmctrl -c 'Tip of the Day'
  for _ in $(seq 20); do
    wmctrl -r 'Scid - ' -e 0,0,0,1024,700
    sleep 0.5
    wmctrl -lG | grep -q ' 1024 *700 .*Scid - ' && break
  done
  xdotool mousemove 1270 1010
}
# Ends Scid and the engines it started (one process group).
quit_scid() {
  kill -- -"$gui_last_pid" 2>/dev/null
  for _ in $(seq 20); do wmctrl -l | grep -q 'Scid - ' || break; sleep 0.25; done
  sleep 1
}
start_scid 1

# Tools > Analysis Engine...: the engine list.
xdotool mousemove 423 35 click 1; sleep 1
xdotool mousemove 480 62 click 1; sleep 2
gui_shot engine-list
wmctrl -c 'Analysis Engine'; sleep 0.5
wmctrl -l | grep -q 'Analysis Engine' && xdotool key Escape

# Board squares (window at 0,0): 45 px apart, a1 centre at 42,440 (White below; h8 there when flipped=1).
flipped=0
sq() {
  local f=$(($(printf '%d' "'${1:0:1}") - 97)) r=$((${1:1:1} - 1))
  [ "$flipped" = 1 ] && f=$((7 - f)) r=$((7 - r))
  echo "$((42 + f * 45)) $((440 - r * 45))"
}
drag() {
  local from to
  from="$(sq "${1:0:2}")"; to="$(sq "${1:2:2}")"
  xdotool mousemove $from mousedown 1 sleep 0.3 mousemove $((${from% *} + 5)) $((${from#* } + 5)) sleep 0.2 \
    mousemove $to sleep 0.3 mouseup 1
  sleep 0.5
  xdotool mousemove 1270 1010
}
thinking_since() { tail -n +"$(($1 + 1))" "$KELVANE_LOG" | grep -cE '\] <  *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ '; }
setboards_since() { tail -n +"$(($1 + 1))" "$KELVANE_LOG" | grep -cE '\] > setboard '; }

# 1. Tools > Start engine 1: analysis of the initial position (White to move).
lines="$(gui_log_lines)"
xdotool mousemove 423 35 click 1; sleep 1
xdotool mousemove 470 105 click 1
gui_wait_log '\] > analyze$' 15 "$lines"
sleep 4
gui_shot analysis-white-to-move
gui_check "analysis lines with White to move" [ "$(thinking_since "$lines")" -gt 0 ]

# 2. 1.e4: Black to move (Scid shows the score from White's side; the engine reports it for the side to move).
lines="$(gui_log_lines)"
drag e2e4
sleep 5
gui_shot analysis-black-to-move
gui_check "analysis lines with Black to move" [ "$(thinking_since "$lines")" -gt 0 ]
gui_check "no error from the engine (besides the answer to Scid's \"ponder off\")" bash -c "! grep -iE '\] < .*(error|illegal)' '$KELVANE_LOG' | grep -qv 'Error (unknown command): ponder$'"

# Games: Scid plays an xboard engine through the analysis window's automove button: after the time per
# move (asked in a dialog; 4 s, the default) the analysis' best move is played for the side to move, once per press
# (a second press switches automove off, so a press without the dialog is followed by another).
ok_dialog() {
  local w X Y WIDTH HEIGHT SCREEN
  w="$(xdotool search --name 'Engine thinking time' 2>/dev/null | head -1)"
  [ -n "$w" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove $((X + 223)) $((Y + 68)) click 1   # OK (4 s per move, the default)
  sleep 0.5
  xdotool mousemove 1270 1010
}
engine_plays() {
  local lines
  lines="$(gui_log_lines)"
  xdotool mousemove 655 370 click 1; sleep 1.5
  if ! ok_dialog; then xdotool mousemove 655 370 click 1; sleep 1.5; ok_dialog; fi
  gui_wait_log '\] > setboard ' 15 "$lines"
  sleep 1
  gui_shot "$1"
  gui_check "$1: the engine's move is played (a new position follows)" [ "$(setboards_since "$lines")" -gt 0 ]
}

# 3. A game, Kelvane Black: 1.e4 (on the board) ...Kelvane, 2.d4 ...Kelvane.
engine_plays kelvane-black-move-1
drag d2d4
sleep 2
engine_plays kelvane-black-move-2

# 4. A game, Kelvane White: Game > New Game (discarding the old one), Kelvane 1., 1...e5, Kelvane 2.
xdotool mousemove 181 35 click 1; sleep 1
xdotool mousemove 195 61 click 1; sleep 1.5
gui_shot new-game-discard
xdotool mousemove 656 621 click 1; sleep 2     # Discard changes and continue
engine_plays kelvane-white-move-1
drag e7e5
sleep 2
engine_plays kelvane-white-move-2
gui_check "no error from the engine (besides the answer to Scid's \"ponder off\")" bash -c "! grep -iE '\] < .*(error|illegal)' '$KELVANE_LOG' | grep -qv 'Error (unknown command): ponder$'"

gui_check_black_score "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"

# 5. Serious games (Play > Serious game): Scid's own clock, Kelvane as a UCI engine, the player on the side at
# the bottom of the board. The dialog lists the UCI engines only, but its Play button looks the chosen row up
# by its place among the UCI engines while the rows are numbered by their place in the whole list: the UCI
# entry has to come first (with Kelvane UCI second, the dialog opens with "Error: Item 0 not found"). So Scid
# starts again with the list in that order, and a time control (1 min + 1 s for both) and no book of Scid's
# in options.dat.
quit_scid
{ printf '# Analysis engines list file for Scid\n\n'; engine_entry 'Kelvane UCI' 1; engine_entry Kelvane 0; } >"$cfg/engines.dat"
cat >"$cfg/options.dat" <<EOF
set ::sergame::useBook 0
set ::sergame::ponder 0
set ::sergame::timeMode timebonus
set ::uci::uciInfo(wtime3) 60000
set ::uci::uciInfo(btime3) 60000
set ::uci::uciInfo(winc3) 1000
set ::uci::uciInfo(binc3) 1000
EOF
start_scid 2
gui_shot serious-start

bestmoves_since() { tail -n +"$(($1 + 1))" "$KELVANE_LOG" | grep -cE '\] < bestmove '; }
# Play > Serious game, then Play in the dialog (Return); a changed game is discarded first.
serious_game() {
  local w
  xdotool mousemove 300 35 click 1; sleep 1
  xdotool mousemove 332 62 click 1
  w="$(gui_wait_window 'Game configuration' 10)" || { gui_check "$1: the serious-game dialog opens" false; return 1; }
  sleep 1
  gui_shot "serious-dialog-$1"
  gui_activate "$w"
  gui_key Return
  sleep 1.5
  if gui_wait_window 'Scid: Save' 3 >/dev/null; then
    gui_shot "serious-discard-$1"
    xdotool mousemove 656 621 click 1; sleep 1     # Discard changes and continue
  fi
  xdotool mousemove 1270 1010
}
# Waits for Kelvane's bestmove after log line $1 and for Scid to play it: check and screenshot $2.
kelvane_answers() {
  gui_wait_log '\] < bestmove ' 40 "$1"
  sleep 1.5
  gui_shot "$2"
  gui_check "$2: Kelvane answers Scid's go with a bestmove" [ "$(bestmoves_since "$1")" -gt 0 ]
}
# The "Stop" link below the board ends the game (Scid sends stop and quit).
stop_game() {
  sleep 2.5     # a move Scid refused would make it send the same position again within a second
  xdotool mousemove 157 505 click 1; sleep 1.5
  xdotool mousemove 1270 1010
  gui_shot "serious-stopped-$1"
}

# 5a. Kelvane Black: 1.e4, 2.Nf3, 3.Bc4 (each legal whatever Black replied), three answers.
lines="$(gui_log_lines)"
serious_game black
gui_check "serious game (Kelvane Black): Scid starts Kelvane UCI and sets its options" \
  gui_wait_log '\] > setoption name Ponder value false' 20 "$lines"
for m in e2e4 g1f3 f1c4; do
  lines="$(gui_log_lines)"
  drag "$m"
  kelvane_answers "$lines" "serious-black-after-$m"
done
stop_game black

# 5b. Kelvane White: the board turned (the "." key), Kelvane 1., 1...e5, Kelvane 2., 2...Nc6, Kelvane 3.
xdotool mousemove 600 20 click 1; sleep 0.5
gui_key period
flipped=1
gui_shot serious-board-turned
lines="$(gui_log_lines)"
serious_game white
kelvane_answers "$lines" serious-white-move-1
for m in e7e5 b8c6; do
  lines="$(gui_log_lines)"
  drag "$m"
  kelvane_answers "$lines" "serious-white-after-$m"
done
stop_game white

# The serious-game engine processes (those told the Ponder option; the analysis window of Scid's default
# layout starts the first engine of the list too, which gets uci only): per go exactly one bestmove, legal in the
# position Scid sent before it (stockfish plays it: its FEN changes), no position sent twice (Scid sends a
# position again when it refuses the engine's move), and nothing but UCI lines after uciok.
serious_pids="$(grep -E '\] > setoption name Ponder value ' "$KELVANE_LOG" | sed -E 's/.*\[([0-9]+)\].*/\1/' | uniq)"
gui_check "two serious games, two engine processes" [ "$(echo $serious_pids | wc -w)" -eq 2 ]
fen_of() { printf '%s\nd\nquit\n' "$1" | /usr/games/stockfish | grep '^Fen:'; }
echo "serious games (engine process: position sent by Scid -> Kelvane's move):"
for pid in $serious_pids; do
  # "FEN|move" per bestmove; a last "BAD| ..." line for a go without its bestmove or a bestmove without a go.
  plays="$(awk -v p="[$pid]" '
    $3 != p { next }
    $4 == ">" && $5 == "position" { fen = $0; sub(/.*> position fen /, "", fen) }
    $4 == ">" && $5 == "go" { if (open) bad = bad " go-before-bestmove"; open = 1 }
    $4 == "<" && $5 == "bestmove" { if (!open) bad = bad " stray-bestmove"; open = 0; print fen "|" $6 }
    END { if (open) bad = bad " go-without-bestmove"; if (bad != "") print "BAD|" bad }' "$KELVANE_LOG")"
  printf '%s\n' "$plays" | sed "s/^/  [$pid] /; s/|/ -> /"
  answered="$(printf '%s\n' "$plays" | grep -vc '^BAD|')"
  unanswered="$(printf '%s\n' "$plays" | grep '^BAD|')"
  gui_check "[$pid] one bestmove per go, at least 3 ($answered${unanswered:+;${unanswered#BAD|}})" \
    [ "$answered" -ge 3 -a -z "$unanswered" ]
  illegal=""
  while IFS='|' read -r fen move; do
    [ "$fen" = BAD ] && continue
    [ -n "$fen" ] && [ "$(fen_of "position fen $fen")" != "$(fen_of "position fen $fen moves $move")" ] ||
      illegal="$illegal $move"
  done <<<"$plays"
  gui_check "[$pid] every bestmove is legal in its position${illegal:+ (not:$illegal)}" [ -z "$illegal" ]
  repeated="$(grep -F "[$pid] > position " "$KELVANE_LOG" | sed 's/.*> //' | sort | uniq -d)"
  gui_check "[$pid] no position sent twice${repeated:+ ($repeated)}" [ -z "$repeated" ]
  not_uci="$(awk -v p="[$pid]" '$3 == p && $4 == "<"' "$KELVANE_LOG" | sed -n '/< uciok$/,$p' | sed 's/.*\] < //' |
    grep -vE '^(uciok|readyok|(id|option|info|bestmove) .*)$' | head -3)"
  gui_check "[$pid] only UCI lines after uciok${not_uci:+ (not: $not_uci)}" [ -z "$not_uci" ]
done

echo
echo "analysis (deepest line per engine process and position; scores should be from the side to move):"
gui_analysis_table | head -20
gui_summary

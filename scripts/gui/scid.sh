#!/usr/bin/env bash
# Scid with Kelvane, headless: registration (~/.scid4.7/config/engines.dat) and listing (Tools > Analysis
# Engine...), analysis with White to move and with Black to move (Tools > Start engine 1), and games through
# the analysis window's "automove" button (Scid's way to play an xboard engine: the engine's best move is
# played for the side to move), with Kelvane as Black and as White. Ends with a summary of the engine log.
# Usage: scripts/gui/scid.sh [engine binary] [output directory]   (default /tmp/kelvane-gui-scid)
set -uo pipefail
GUI_NAME=scid
source "$(dirname "$0")/lib.sh"
gui_init "$@"

cfg="$HOME/.scid4.7/config"
mkdir -p "$cfg"
# The engine list in the format Scid writes (UCI 0 = xboard protocol).
cat >"$cfg/engines.dat" <<EOF
# Analysis engines list file for Scid

engine {
  Name Kelvane
  Cmd  {$gui_logger}
  Args {}
  Dir  {$KELVANE_DIR}
  Elo  0
  Time 0
  URL  {}
  UCI 0
  UCIoptions {}
}
EOF

gui_spawn scid.out /usr/games/scid
gui_wait_window 'Scid - ' 30 >/dev/null || { echo "$GUI_NAME: FAIL: no window"; gui_shot no-window; gui_summary; exit 1; }
sleep 2
gui_wait_window 'Tip of the Day' 5 >/dev/null && wmctrl -c 'Tip of the Day'
for _ in $(seq 20); do
  wmctrl -r 'Scid - ' -e 0,0,0,1024,700
  sleep 0.5
  wmctrl -lG | grep -q ' 1024 *700 .*Scid - ' && break
done
xdotool mousemove 1270 1010

# Tools > Analysis Engine...: the engine list.
xdotool mousemove 423 35 click 1; sleep 1
xdotool mousemove 480 62 click 1; sleep 2
gui_shot engine-list
wmctrl -c 'Analysis Engine'; sleep 0.5
wmctrl -l | grep -q 'Analysis Engine' && xdotool key Escape

# Board squares (window at 0,0): 45 px apart, a1 centre at 42,440 (White below).
sq() {
  local f=$(($(printf '%d' "'${1:0:1}") - 97)) r=$((${1:1:1} - 1))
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

echo
echo "analysis (deepest line per engine process and position; scores should be from the side to move):"
gui_analysis_table | head -20
gui_summary

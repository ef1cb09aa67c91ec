#!/usr/bin/env bash
# ChessX with Kelvane, headless: registration (~/.config/chessx/chessx.ini, [Engines]) and listing (the
# engine list of the Analysis pane), a game against Kelvane as White ("Auto Respond" with "Engine starts"),
# analysis with White to move and with Black to move, and Kelvane answering moves as Black.
# Ends with a summary of the engine log.
# Usage: scripts/gui/chessx.sh [engine binary] [output directory]   (default /tmp/kelvane-gui-chessx)
set -uo pipefail
GUI_NAME=chessx
source "$(dirname "$0")/lib.sh"
gui_init "$@"

mkdir -p "$XDG_CONFIG_HOME/chessx" "$HOME/Documents/chessdata"
# The engine list as ChessX writes it ("Protocol=WinBoard" is the xboard protocol); no download prompt,
# no online look-ups, moves by drag only (no guessing on a click).
cat >"$XDG_CONFIG_HOME/chessx/chessx.ini" <<EOF
[Engines]
0\\Command=$gui_logger
0\\Directory=$KELVANE_DIR
0\\Logging=false
0\\Name=Kelvane
0\\Protocol=WinBoard

[Board]
guessMove=false

[%General]
BuiltinDbInstalled=true
onlineTablebases=false
onlineVersionCheck=false
EOF

start_chessx() {
  gui_spawn "chessx-$1.out" /usr/games/chessx
  gui_wait_window 'ChessX' 30 >/dev/null || { echo "$GUI_NAME: FAIL: no window"; gui_shot no-window; gui_summary; exit 1; }
  sleep 2
  for _ in $(seq 20); do
    wmctrl -r ChessX -e 0,0,0,1270,980
    sleep 0.5
    wmctrl -lG | grep -q ' 1270 *980 .*ChessX' && break
  done
  # View > Analysis 1 opens a small floating pane at the top left; dragged to the right it docks there.
  xdotool mousemove 100 10 click 1; sleep 1
  xdotool mousemove 140 440 click 1; sleep 1.5
  xdotool mousemove 40 9 mousedown 1 sleep 0.3 mousemove 300 300 sleep 0.3 mousemove 900 700 sleep 0.3 \
    mousemove 1000 800 sleep 0.5 mouseup 1
  sleep 1
  xdotool mousemove 1270 1010
}
quit_chessx() { kill -- -"$gui_last_pid" 2>/dev/null; sleep 1; }
analyze_button() { xdotool mousemove 1226 519 click 1; sleep 0.5; xdotool mousemove 1270 1010; }

# Board squares with the main window at 0,0, 1270x980: 43 px apart, a1 centre at 378,663 (White below).
sq() {
  local f=$(($(printf '%d' "'${1:0:1}") - 97)) r=$((${1:1:1} - 1))
  if [ "$2" = black ]; then echo "$((378 + (7 - f) * 43)) $((663 - (7 - r) * 43))"
  else echo "$((378 + f * 43)) $((663 - r * 43))"; fi
}
drag() {
  local from to
  from="$(sq "${1:0:2}" "$2")"; to="$(sq "${1:2:2}" "$2")"
  xdotool mousemove $from mousedown 1 sleep 0.3 mousemove $((${from% *} + 5)) $((${from#* } + 5)) sleep 0.2 \
    mousemove $to sleep 0.3 mouseup 1
  sleep 0.5
  xdotool mousemove 1270 1010
}
thinking_since() { tail -n +"$(($1 + 1))" "$KELVANE_LOG" | grep -cE '\] <  *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ '; }

game_dialog() {
  xdotool mousemove 150 10 click 1; sleep 1
  xdotool mousemove 200 238 click 1; sleep 1.5
  gui_shot "game-dialog-$1"
}

# 1. Kelvane as White: Game > Auto Respond with "Engine starts"; the engine of Analysis 1 is the opponent.
start_chessx white
gui_shot analysis-pane-lists-kelvane
lines="$(gui_log_lines)"
game_dialog kelvane-white
xdotool mousemove 19 355 click 1; sleep 0.3   # Engine starts
gui_shot game-dialog-engine-starts
xdotool mousemove 213 385 click 1; sleep 1    # OK
analyze_button
gui_wait_log '\] < move ' 20 "$lines"
gui_shot game-kelvane-white
gui_check "Kelvane as White makes the first move" gui_wait_log '\] < move ' 1 "$lines"
quit_chessx

start_chessx analysis
# 2. Analysis, White to move (the initial position).
lines="$(gui_log_lines)"
analyze_button
gui_wait_log '\] > (analyze|go)$' 10 "$lines"
sleep 5
gui_shot analysis-white-to-move
gui_check "analysis lines with White to move" [ "$(thinking_since "$lines")" -gt 0 ]

# 3. Black to move: 1.e4 on the board.
lines="$(gui_log_lines)"
drag e2e4 white
sleep 5
gui_shot analysis-black-to-move
gui_check "analysis lines with Black to move" [ "$(thinking_since "$lines")" -gt 0 ]
# ChessX's analysis is "st 3" + "go": the engine should search up to 3 s (a time per move, less the clock
# margin; an iteration that ends after two thirds of it ends the search, so 1.5 s or more), then move.
go_at="$(tail -n +$((lines + 1)) "$KELVANE_LOG" | grep -m1 '\] > go$' | awk '{print $2}')"
move_at="$(tail -n +$((lines + 1)) "$KELVANE_LOG" | grep -m1 '\] < move ' | awk '{print $2}')"
gui_check "st 3 searches about 3 s (go at ${go_at:-?} s, move at ${move_at:-none} s)" \
  awk -v g="${go_at:-0}" -v m="${move_at:-0}" 'BEGIN { exit !(g > 0 && m - g >= 1.5 && m - g <= 4.5) }'
gui_check_black_score "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"

# 4. White to move again: 1...e5.
lines="$(gui_log_lines)"
drag e7e5 white
sleep 5
gui_shot analysis-white-to-move-2
gui_check "analysis lines after 1...e5 (White to move)" [ "$(thinking_since "$lines")" -gt 0 ]
analyze_button   # stop
sleep 1

# 5. A game from here: Game > Auto Respond, Kelvane answers the human's moves (Kelvane Black).
game_dialog kelvane-black
xdotool mousemove 213 385 click 1; sleep 1    # OK
analyze_button
sleep 3
# The analysis started above may itself end in a move line (st 3): the answer must follow the position
# after 2.Nf3.
after_nf3='setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b'
answered_nf3() {
  local at
  at="$(grep -n -- "$after_nf3" "$KELVANE_LOG" | tail -n 1 | cut -d: -f1)"
  [ -n "$at" ] && tail -n +"$((at + 1))" "$KELVANE_LOG" | grep -q '\] < move '
}
drag g1f3 white
for _ in $(seq 80); do answered_nf3 && break; sleep 0.25; done
sleep 1
gui_shot game-kelvane-black
gui_check "Kelvane answers 2.Nf3 in a game" answered_nf3
quit_chessx

echo
echo "analysis (deepest line per engine process and position; scores should be from the side to move):"
gui_analysis_table | head -20
gui_summary

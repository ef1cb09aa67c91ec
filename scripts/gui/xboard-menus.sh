#!/usr/bin/env bash
# xboard's everyday menus with Kelvane, headless (the match-mode games are scripts/e2e_xboard.sh): Machine
# White with Move Now while it thinks, New Game while it thinks, a game as Black with Retract Move, and
# Analysis Mode with White and with Black to move. Ends with a summary of the engine log.
# Usage: scripts/gui/xboard-menus.sh [engine binary] [output directory]   (default /tmp/kelvane-gui-xboard)
#   XBOARD_TC  xboard's -tc (minutes per 40 moves; default 10: about 15 s per engine move)
set -uo pipefail
GUI_NAME=xboard
source "$(dirname "$0")/lib.sh"
source "$gui_root/scripts/e2e/private_xboard.sh"
gui_init "$@"
tc="${XBOARD_TC:-10}"

# xboard's own settings file in the private HOME, not the machine user's.
private_xboard "$HOME"
gui_spawn xboard.out "${xboard_run[@]}" /usr/games/xboard -fcp "$gui_logger" -fd "$KELVANE_DIR" -tc "$tc" -mps 40 -ponder \
  -saveSettingsOnExit false -popupExitMessage false -debug -nameOfDebugFile "$GUI_OUT/xboard.debug"
gui_wait_window 'xboard' 30 >/dev/null || { echo "$GUI_NAME: FAIL: no window"; gui_shot no-window; gui_summary; exit 1; }
sleep 2
for _ in $(seq 20); do
  wmctrl -r xboard -e 0,0,0,424,490
  sleep 0.5
  wmctrl -lG | grep -q ' 424 *490 .*xboard' && break
done
xdotool mousemove 1270 1010
gui_shot start
gui_check "xboard shows the engine's name in its title" bash -c "wmctrl -l | grep -q 'xboard: Kelvane'"

menu() {   # menu X-of-menu X-of-item Y-of-item
  xdotool mousemove "$1" 34 click 1; sleep 0.8
  xdotool mousemove "$2" "$3" click 1; sleep 0.5
  xdotool mousemove 1270 1010
}
machine_white() { menu 157 209 59; }
analysis_mode() { menu 157 207 122; }
move_now() { menu 273 304 259; }
retract_move() { menu 273 314 280; }
new_game() { menu 24 60 59; }
# Squares (window at 0,0): 50 px apart, a1 centre at 29,484 with White below; xboard turns the board
# round when the human plays Black (Machine White).
sq() {
  local f=$(($(printf '%d' "'${1:0:1}") - 97)) r=$((${1:1:1} - 1))
  if [ "$2" = black ]; then echo "$((29 + (7 - f) * 50)) $((134 + r * 50))"; else echo "$((29 + f * 50)) $((484 - r * 50))"; fi
}
human_move() {   # human_move MOVE [black]
  xdotool mousemove $(sq "${1:0:2}" "${2:-white}") click 1; sleep 0.3
  xdotool mousemove $(sq "${1:2:2}" "${2:-white}") click 1; sleep 0.5
  xdotool mousemove 1270 1010
}
since() { tail -n +"$(($1 + 1))" "$KELVANE_LOG"; }
stamp_of() { since "$1" | grep -E -m1 -- "$2" | awk '{print $2}'; }   # seconds since the engine started
dialogs() { wmctrl -l | grep -v 'xboard: ' | awk '{$1=$2=$3=""; print}' | sed 's/^ *//'; }

# 1. Machine White: the engine thinks on move 1; after 3 s, Move Now (xboard sends "?").
lines="$(gui_log_lines)"
machine_white
gui_wait_log '\] > go$' 10 "$lines"
sleep 3
move_now
gui_wait_log '\] > \?$' 5 "$lines"
gui_wait_log '\] < move ' 120 "$lines"
asked="$(stamp_of "$lines" '\] > \?$')"; moved="$(stamp_of "$lines" '\] < move ')"
echo "$GUI_NAME: Move Now sent at ${asked:-?} s, engine moved at ${moved:-?} s (engine clock)"
gui_shot move-now
gui_check "Move Now answered within 1 s" awk -v a="${asked:-0}" -v m="${moved:-999}" 'BEGIN { exit !(a > 0 && m - a < 1.0) }'

# 2. The human answers 1...e5; while the engine thinks on move 2, File > New Game.
lines="$(gui_log_lines)"
human_move e7e5 black
gui_wait_log '\] > e7e5$' 5 "$lines"
sleep 3
new_game
gui_wait_log '\] > new$' 5 "$lines"
sleep 1
gui_shot new-game-while-thinking
newat="$(stamp_of "$lines" '\] > new$')"
# A search that goes on after "new" ends with a stale move for the old game; wait for its time to run out.
after_new="$(gui_log_lines)"
gui_wait_log '\] < move ' 30 "$after_new"
stale="$(stamp_of "$after_new" '\] < move ')"
gui_shot after-new-game
gui_check "no engine move after New Game (stale move at ${stale:-none} s, new at ${newat:-?} s)" [ -z "$stale" ]

# 3. A game as Black (xboard's default after New Game): 1.e4 ..., 2.d4 ..., Retract Move, 2.d4 again.
for m in e2e4 d2d4; do
  lines="$(gui_log_lines)"
  human_move "$m"
  gui_check "engine answers $m" gui_wait_log '\] < move ' 60 "$lines"
done
lines="$(gui_log_lines)"
retract_move
sleep 2
gui_shot retract-move
gui_check "Retract Move sends remove" gui_wait_log '\] > remove$' 1 "$lines"
lines="$(gui_log_lines)"
human_move d2d4
gui_check "engine answers 2.d4 again after the retraction" gui_wait_log '\] < move ' 60 "$lines"
sleep 1
gui_shot after-retract
gui_check "no illegal-move complaint from xboard" bash -c "! tail -n +$((lines + 1)) '$KELVANE_LOG' | grep -qiE 'illegal|error'"
echo "$GUI_NAME: windows now: $(dialogs | paste -sd '|')"

# 4. Analysis Mode from a new game: the initial position (White to move), then 1.e4 (Black to move).
new_game
sleep 2
lines="$(gui_log_lines)"
analysis_mode
gui_wait_log '\] > analyze$' 10 "$lines"
sleep 4
gui_shot analysis-white-to-move
gui_check "analysis lines with White to move" bash -c "tail -n +$((lines + 1)) '$KELVANE_LOG' | grep -qE '\] <  *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ '"
lines="$(gui_log_lines)"
human_move e2e4
sleep 4
gui_shot analysis-black-to-move
gui_check "analysis lines with Black to move" bash -c "tail -n +$((lines + 1)) '$KELVANE_LOG' | grep -qE '\] <  *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ '"

# 5. File > Quit.
lines="$(gui_log_lines)"
menu 24 60 364
sleep 3
gui_check "xboard sends quit at File > Quit" gui_wait_log '\] > quit$' 2 "$lines"

gui_check_black_score "start | moves: e2e4]"

echo
echo "analysis (deepest line per engine process and position; scores should be from the side to move):"
gui_analysis_table | tail -8
gui_summary

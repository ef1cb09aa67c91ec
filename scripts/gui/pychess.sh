#!/usr/bin/env bash
# pychess with Kelvane, headless: registration and listing (engines.json, Manage engines dialog), a game
# with Kelvane as White and one as Black (human moves clicked on the board), Hint and Spy analysis with
# Kelvane on every position of both games (White and Black to move). Ends with a summary of the engine log.
# Usage: scripts/gui/pychess.sh [engine binary] [output directory]   (default /tmp/kelvane-gui-pychess)
set -uo pipefail
GUI_NAME=pychess
source "$(dirname "$0")/lib.sh"
gui_init "$@"

# Registration: the engine list and the settings, written before the first start.
cfg="$XDG_CONFIG_HOME/pychess"
mkdir -p "$cfg" "$HOME/engine"
md5="$(md5sum "$gui_logger" | cut -d' ' -f1)"
cat >"$cfg/engines.json" <<EOF
[
 {"name": "Kelvane", "protocol": "xboard", "command": "$gui_logger", "workingDirectory": "$HOME/engine",
  "recheck": true, "country": "unknown", "comment": "", "level": 20}
]
EOF
# Analysers forced to Kelvane (by the md5 of its command); pychess's own book off so that the engine plays
# from move 1; newgametasker_playercombo 1 = the first engine (Kelvane) as opponent on the Welcome page.
cat >"$cfg/config" <<EOF
[General]
dont_show_externals_at_startup = True
show_tip_at_startup = False
online_egtb_check = False
analyzer_check = True
inv_analyzer_check = True
ana_combobox = $md5
inv_ana_combobox = $md5
hint_mode = True
spy_mode = True
newgametasker_playercombo = 1
taskerskillslider = 20
usesounds = False
autosave = False
book_depth_max = 0
EOF

# Only Kelvane (and pychess's own engine) are found: no other engine on PATH.
PATH=/usr/local/bin:/usr/bin:/bin gui_spawn pychess.out /usr/games/pychess
win="$(gui_wait_window 'PyChess' 60)" || { echo "$GUI_NAME: FAIL: no pychess window"; gui_shot no-window; gui_summary; exit 1; }
# Discovery ends when pychess saves engines.json with the md5 of each engine.
for _ in $(seq 60); do grep -q '"md5"' "$cfg/engines.json" && break; sleep 0.5; done
sleep 2
# The main window at 0,0, 1000x980 (every click below is relative to that).
for _ in $(seq 20); do
  wmctrl -r PyChess -e 0,0,0,1000,980
  sleep 0.5
  wmctrl -lG | grep -q ' 0 *[0-9]\+ \+[0-9]\+ \+1000 \+980 .*PyChess' && break
done
xdotool mousemove 990 1010
gui_shot welcome

gui_check "Kelvane in engines.json after discovery" grep -q '"name": "Kelvane"' "$cfg/engines.json"
gui_check "Kelvane discovered as analyser (analyze=1 read before done=1)" \
  python3 -c "import json,sys; e=[x for x in json.load(open('$cfg/engines.json')) if x['name']=='Kelvane'][0]; sys.exit(0 if e.get('analyze') else 1)"
cp "$cfg/engines.json" "$GUI_OUT/engines-after-discovery.json"

# Edit > Engines: the Manage engines dialog lists Kelvane.
xdotool mousemove 76 32 click 1; sleep 1
xdotool mousemove 112 108 click 1
gui_wait_window 'Manage engines' 10 >/dev/null && gui_shot manage-engines
wmctrl -c 'Manage engines'; sleep 0.5

# Board squares (window at 0,0, 1000x980): square centres 54.3 px apart, top-left centre at 121,206.
sq() {
  local f=$(($(printf '%d' "'${1:0:1}") - 97)) r=$((${1:1:1} - 1))
  if [ "$2" = black ]; then echo "$((121 + (7 - f) * 543 / 10)) $((206 + r * 543 / 10))"
  else echo "$((121 + f * 543 / 10)) $((206 + (7 - r) * 543 / 10))"; fi
}
# Error dialogs: untitled pychess windows; each one is counted, the first is photographed, all closed.
dialogs=0
close_dialogs() {
  local ids
  ids="$(wmctrl -l | awk '$4 == "" {print $1}')"
  [ -z "$ids" ] && return
  [ "$dialogs" -eq 0 ] && gui_shot error-dialog
  for id in $ids; do dialogs=$((dialogs + 1)); wmctrl -ic "$id"; done
  sleep 0.3
}
engine_moves() { grep -cE "\] < move " "$KELVANE_LOG"; }
# A human move: click from-square and to-square, then wait for the engine's answer.
human_move() {
  local move="$1" side="$2" before
  close_dialogs
  before="$(engine_moves)"
  # A click that lands while an error dialog pops up is lost: then close the dialogs and click again.
  for _ in 1 2 3; do
    lines="$(gui_log_lines)"
    xdotool mousemove $(sq "${move:0:2}" "$side") click 1; sleep 0.4
    xdotool mousemove $(sq "${move:2:2}" "$side") click 1; sleep 0.5
    xdotool mousemove 990 1010
    gui_wait_log "\\] > $move\$" 4 "$lines" && break
    close_dialogs
  done
  for _ in $(seq 120); do [ "$(engine_moves)" -gt "$before" ] && break; close_dialogs; sleep 0.5; done
  gui_check "engine answers $move" [ "$(engine_moves)" -gt "$before" ]
}
start_game() {
  xdotool mousemove 553 65 click 1; sleep 1   # Welcome tab
  xdotool mousemove 330 323 click "$1"; sleep 0.5   # colour combo: scroll down = Black, up = White
  gui_shot "welcome-$2"
  xdotool mousemove 305 431 click 1           # Start Game
  sleep 2
}
close_game() {
  close_dialogs
  xdotool mousemove 28 32 click 1; sleep 0.7
  xdotool mousemove 50 335 click 1; sleep 1.5   # Game > Close
  gui_shot "close-$1"
  xdotool mousemove 332 576 click 1; sleep 2    # Close without Saving
  close_dialogs
}

# Game 1: the human plays Black, Kelvane White (pychess sends white + go).
start_game 5 kelvane-white
before=0
for _ in $(seq 60); do [ "$(engine_moves)" -gt 0 ] && break; close_dialogs; sleep 0.5; done
gui_check "Kelvane as White makes the first move" [ "$(engine_moves)" -gt 0 ]
gui_shot game1-first-move
for m in e7e5 a7a6 h7h6; do human_move "$m" black; done
sleep 3; close_dialogs
xdotool mousemove 60 652 click 1; sleep 1   # Hints panel
gui_shot game1-hints
close_game game1

# Game 2: the human plays White, Kelvane Black.
start_game 4 kelvane-black
for m in e2e4 a2a3 h2h3 b2b3; do human_move "$m" white; done
sleep 3; close_dialogs
xdotool mousemove 60 652 click 1; sleep 1
gui_shot game2-hints
close_game game2

gui_check "no engine error dialog ($dialogs seen)" [ "$dialogs" -eq 0 ]
gui_check "analysis lines received" grep -qE '\] <  *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ ' "$KELVANE_LOG"
gui_check "no error line from the engine other than for pychess's empty parking board" \
  bash -c "! grep -E '\] < .*(tellusererror|Error|Illegal)' '$KELVANE_LOG' | grep -v '8/8/8/8/8/8/8/8' | grep -q ."

gui_check_black_score "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"

echo
echo "analysis (deepest line per engine process and position; scores should be from the side to move):"
gui_analysis_table | grep -v ' | start ' | head -40
gui_summary

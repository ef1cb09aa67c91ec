#!/usr/bin/env bash
# gnome-chess with Kelvane, headless: registration (~/.config/gnome-chess/engines.conf) and listing
# (the New Game dialog's opponent list), a game with Kelvane as White, one as Black with a take-back (the undo
# button). gnome-chess has no analysis mode. Ends with a summary of the engine log.
# Usage: scripts/gui/gnome-chess.sh [engine binary] [output directory]   (default /tmp/kelvane-gui-gnome-chess)
set -uo pipefail
GUI_NAME=gnome-chess
source "$(dirname "$0")/lib.sh"
gui_init "$@"

mkdir -p "$XDG_CONFIG_HOME/gnome-chess" "$XDG_CONFIG_HOME/glib-2.0/settings"
# The engine's section as in /etc/gnome-chess/engines.conf (options sent per difficulty level).
cat >"$XDG_CONFIG_HOME/gnome-chess/engines.conf" <<EOF
[Kelvane]
protocol=cecp
binary=$gui_logger
delay-before-move=0
option-easy-0=easy
option-easy-1=sd 1
option-normal-0=easy
option-normal-1=sd 2
option-hard-0=hard
EOF
# Settings through the keyfile backend (no D-Bus here): opponent, colour, level.
export GSETTINGS_BACKEND=keyfile
settings() {
  cat >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<EOF
[org/gnome/Chess]
opponent='Kelvane'
play-as='$1'
difficulty='hard'
show-move-hints=false
EOF
}

sq() {
  local f=$(($(printf '%d' "'${1:0:1}") - 97)) r=$((${1:1:1} - 1))
  if [ "$2" = black ]; then echo "$((182 + (7 - f) * 48)) $((106 + r * 48))"
  else echo "$((182 + f * 48)) $((442 - r * 48))"; fi
}
engine_moves() { grep -cE "\] < move " "$KELVANE_LOG"; }
title() { wmctrl -l | awk 'NR == 1 {for (i = 4; i <= NF; i++) printf "%s%s", $i, (i < NF ? " " : "\n")}'; }
confused=0
wait_engine_move() {
  local before="$1"
  for _ in $(seq 80); do
    [ "$(engine_moves)" -gt "$before" ] && return 0
    if title | grep -q 'Oops'; then confused=1; return 1; fi
    sleep 0.5
  done
  title | grep -q 'Oops' && confused=1
  return 1
}
human_move() {
  local move="$1" side="$2" before
  before="$(engine_moves)"
  xdotool mousemove $(sq "${move:0:2}" "$side") click 1; sleep 0.4
  xdotool mousemove $(sq "${move:2:2}" "$side") click 1; sleep 0.5
  xdotool mousemove 700 590
  wait_engine_move "$before"
  gui_check "engine answers $move (window title: $(title))" [ "$(engine_moves)" -gt "$before" ]
}
start_gui() {
  settings "$1"
  # gnome-chess saves an unfinished game when it quits and resumes it at the next start (with its players);
  # each game here starts afresh.
  rm -f "$XDG_DATA_HOME/gnome-chess/autosave.pgn"
  gui_spawn "gnome-chess-$1.out" /usr/games/gnome-chess
  gui_wait_window 'Chess|Move|Thinking' 30 >/dev/null || { echo "$GUI_NAME: FAIL: no window"; gui_shot no-window; }
  sleep 1
  for _ in $(seq 20); do
    wmctrl -ir "$(wmctrl -l | awk 'NR == 1 {print $1}')" -e 0,0,0,700,550
    sleep 0.5
    wmctrl -lG | grep -q '^0x[0-9a-f]* *0 0 *0 *700 *550 ' && break
  done
}
quit_gui() {
  xdotool key ctrl+q; sleep 2
  kill -- -"$gui_last_pid" 2>/dev/null
  sleep 1
}

# Game 1: the human plays Black, Kelvane White (gnome-chess sends go at once).
start_gui black
gui_shot game1-start
wait_engine_move 0
gui_check "Kelvane as White makes the first move (window title: $(title))" [ "$(engine_moves)" -gt 0 ]
gui_shot game1-after-go
if [ "$confused" = 0 ]; then
  for m in e7e5 a7a6 h7h6; do human_move "$m" black; done
  gui_shot game1-end
fi
gui_check "no 'computer player is confused' message" [ "$confused" = 0 ]
quit_gui

# Game 2: the human plays White, Kelvane Black; then the undo button takes back a move pair.
confused=0
start_gui white
gui_shot game2-start
for m in e2e4 a2a3 h2h3; do human_move "$m" white; done
lines="$(gui_log_lines)"
xdotool mousemove 28 28 click 1; sleep 2           # undo: the engine's move and the human's
gui_shot game2-undo
gui_check "undo sent" gui_wait_log '\] > undo' 5 "$lines"
human_move b2b3 white
gui_shot game2-end
gui_check "no 'computer player is confused' message" [ "$confused" = 0 ]
gui_check "no illegal move from the engine" bash -c "! grep -qi 'illegal' '$KELVANE_LOG'"
xdotool key ctrl+n; sleep 1.5                     # "Save this game before starting a new one?"
xdotool mousemove 349 306 click 1; sleep 1.5      # Abandon game: the New Game dialog, opponent Kelvane
gui_shot new-game-dialog
xdotool mousemove 203 28 click 1; sleep 0.5       # Cancel
quit_gui

gui_summary

#!/usr/bin/env bash
# xboard's Engine #1 Settings dialog with Kelvane, headless: every option the engine announces is listed once
# (screenshot), and a value changed there reaches the engine as "option NAME=VALUE" with the name as announced.
# Usage: scripts/gui/xboard-options.sh [engine binary] [output directory]   (default /tmp/kelvane-gui-xboard-options)
set -uo pipefail
GUI_NAME=xboard-options
source "$(dirname "$0")/lib.sh"
source "$gui_root/scripts/e2e/private_xboard.sh"
gui_init "$@"

private_xboard "$HOME"
gui_spawn xboard.out "${xboard_run[@]}" /usr/games/xboard -fcp "$gui_logger" -fd "$KELVANE_DIR" \
  -saveSettingsOnExit false -popupExitMessage false -debug -nameOfDebugFile "$GUI_OUT/xboard.debug"
gui_wait_window 'xboard' 30 >/dev/null || { echo "$GUI_NAME: FAIL: no window"; gui_shot no-window; gui_summary; exit 1; }
sleep 2
for _ in $(seq 20); do
  wmctrl -r xboard -e 0,0,0,424,490
  sleep 0.5
  wmctrl -lG | grep -q ' 424 *490 .*xboard' && break
done
xdotool mousemove 1270 1010
sleep 1

# The options as the engine announced them: each name once over the whole run.
names="$(grep -o 'option="[^ "]*' "$KELVANE_LOG" | sed 's/option="//' | sort)"
echo "$GUI_NAME: options announced: $(echo "$names" | paste -sd ' ')"
gui_check "each option announced once" bash -c "[ -n '$names' ] && [ -z \"\$(echo '$names' | uniq -d)\" ]"

# Engine > Engine #1 Settings...
xdotool mousemove 273 34 click 1; sleep 0.8
xdotool mousemove 340 138 click 1; sleep 2
gui_shot engine-settings
gui_check "the Engine Settings dialog opens" bash -c "wmctrl -l | grep -q 'Engine Settings'"
# Minimum_Output_Depth is the third row: set it to 5 and press OK.
lines="$(gui_log_lines)"
xdotool mousemove 290 240 click --repeat 3 1; sleep 0.3
xdotool key ctrl+a
xdotool type 5
sleep 0.3
xdotool mousemove 268 330 click 1; sleep 2
gui_shot after-ok
gui_check "the changed value reaches the engine by its announced name" \
  gui_wait_log '\] > option Minimum_Output_Depth=5$' 5 "$lines"
gui_check "the engine takes it without a complaint" bash -c "! tail -n +$((lines + 1)) '$KELVANE_LOG' | grep -q 'Error'"
gui_summary

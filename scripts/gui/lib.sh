# Shared helpers of the GUI check scripts (sourced, not run): a headless X server on a free
# display with a window manager, a private HOME, screenshots, xdotool steps and the engine-log summary.
# A script sets GUI_NAME, then calls gui_init "$@" (arguments: [engine binary] [output directory]).

gui_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
gui_logger="$gui_root/scripts/gui/engine-logger.sh"
. "$gui_root/scripts/e2e/xvfb.sh"

gui_init() {
  KELVANE_BIN="$(realpath "${1:-${KELVANE_BIN:-$gui_root/build/release/kelvane}}")"
  export KELVANE_BIN
  [ -x "$KELVANE_BIN" ] || { echo "$GUI_NAME: FAIL: no engine binary at $KELVANE_BIN"; exit 1; }
  GUI_OUT="${2:-${GUI_OUT:-/tmp/kelvane-gui-$GUI_NAME}}"
  rm -rf "$GUI_OUT"
  mkdir -p "$GUI_OUT/home" "$GUI_OUT/shots"
  GUI_OUT="$(realpath "$GUI_OUT")"
  export KELVANE_LOG="$GUI_OUT/engine.log"
  # The engine starts in an empty directory of its own (no kelvane.ini) unless KELVANE_DIR is given.
  export KELVANE_DIR="${KELVANE_DIR:-$GUI_OUT/engine-dir}"
  mkdir -p "$KELVANE_DIR"
  : >"$KELVANE_LOG"
  export HOME="$GUI_OUT/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_RUNTIME_DIR="$GUI_OUT/run"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  export NO_AT_BRIDGE=1 GTK_A11Y=none LANG=C.UTF-8 LC_ALL=C.UTF-8
  unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
  gui_pids=()
  trap gui_cleanup EXIT
  trap 'exit 1' INT TERM
  gui_start_x
  gui_step=0
  gui_failures=()
  echo "$GUI_NAME: engine $KELVANE_BIN, output in $GUI_OUT (display $DISPLAY)"
}

gui_cleanup() {
  local i
  for ((i = ${#gui_pids[@]} - 1; i >= 0; i--)); do
    kill -- -"${gui_pids[$i]}" 2>/dev/null || kill "${gui_pids[$i]}" 2>/dev/null
  done
  sleep 0.5
  for ((i = ${#gui_pids[@]} - 1; i >= 0; i--)); do
    kill -9 -- -"${gui_pids[$i]}" 2>/dev/null
    wait "${gui_pids[$i]}" 2>/dev/null
  done
}

# Starts a program in a process group of its own (so that it and its engines end together).
gui_spawn() {
  local logname="$1"
  shift
  setsid "$@" >"$GUI_OUT/$logname" 2>&1 &
  gui_pids+=($!)
  gui_last_pid=$!
}

# A free display (scripts/e2e/xvfb.sh), then openbox on it.
gui_start_x() {
  start_xvfb 110 209 "$GUI_OUT/xvfb.log" 1280x1024x24 || { echo "$GUI_NAME: FAIL: could not start Xvfb"; exit 1; }
  gui_pids+=("$xvfb_pid")
  export DISPLAY="$display"
  gui_spawn openbox.log openbox
  sleep 0.5
}

# Screenshot of the whole screen: gui_shot NAME -> $GUI_OUT/shots/NN-NAME.png
gui_shot() {
  gui_step=$((gui_step + 1))
  local f
  printf -v f '%s/shots/%02d-%s.png' "$GUI_OUT" "$gui_step" "$1"
  import -window root "$f" 2>/dev/null
  echo "$GUI_NAME: screenshot $f"
}

# Waits up to $2 seconds (default 30) for a visible window whose name matches $1; prints its id.
gui_wait_window() {
  local pattern="$1" limit="${2:-30}" id
  for _ in $(seq $((limit * 4))); do
    id="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | tail -1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.25
  done
  return 1
}

# Waits up to $2 seconds for a line matching the extended regexp $1 in the engine log, counting
# only lines after line $3 (default 0). Returns 0 when seen.
gui_wait_log() {
  local pattern="$1" limit="${2:-30}" from="${3:-0}"
  for _ in $(seq $((limit * 4))); do
    tail -n +"$((from + 1))" "$KELVANE_LOG" | grep -Eq -- "$pattern" && return 0
    sleep 0.25
  done
  return 1
}

gui_log_lines() { wc -l <"$KELVANE_LOG"; }

gui_activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null; }
gui_key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
gui_type() { xdotool type --delay 30 "$@"; sleep 0.3; }
# Click at window-relative coordinates: gui_click WINDOW X Y
gui_click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.4; }

# Records a check: gui_check NAME CONDITION-COMMAND...
gui_check() {
  local name="$1"
  shift
  if "$@"; then
    echo "$GUI_NAME: ok: $name"
  else
    echo "$GUI_NAME: FAILED: $name"
    gui_failures+=("$name")
  fi
}

# Textual summary of what the engine log shows; exit status 1 when a check failed.
gui_summary() {
  local log="$KELVANE_LOG"
  echo
  echo "=== $GUI_NAME summary (engine log $log)"
  echo "engine processes started: $(grep -c '# start ' "$log")"
  echo "commands received (first word, count):"
  grep -E '^\S+ +\S+ \[[0-9]+\] > ' "$log" | sed -E 's/^\S+ +\S+ \[[0-9]+\] > ([^ ]*).*/\1/' |
    sed -E 's/^[a-h][1-8][a-h][1-8].*/(move)/' | sort | uniq -c | sort -rn | awk '{printf "  %s %s\n", $2, $1}' | paste -sd' ' | fold -s -w 100
  echo "engine moves played: $(grep -cE '\] < move ' "$log") ($(grep -E '\] < move ' "$log" | awk '{print $NF}' | head -40 | paste -sd' '))"
  echo "thinking/analysis lines: $(grep -cE '\] <  *[0-9]+  +-?[0-9]+  +[0-9]+  +[0-9]+ ' "$log")"
  echo "last thinking lines:"
  grep -E '\] <  *[0-9]+  +-?[0-9]+  +[0-9]+  +[0-9]+ ' "$log" | tail -3 | sed 's/^/  /'
  echo "engine error/illegal lines:"
  grep -E '\] < .*(Illegal|Error|rror|illegal)' "$log" | head -10 | sed 's/^/  /'
  echo "result lines: $(grep -E '\] [<>] .*(result|1-0|0-1|1/2-1/2|resign)' "$log" | wc -l)"
  grep -E '\] [<>] .*(result|1-0|0-1|1/2-1/2|resign)' "$log" | head -6 | sed 's/^/  /'
  echo "screenshots: $GUI_OUT/shots"
  if [ ${#gui_failures[@]} -ne 0 ]; then
    echo "$GUI_NAME: ${#gui_failures[@]} check(s) failed: ${gui_failures[*]}"
    return 1
  fi
  echo "$GUI_NAME: all checks passed"
}

# Thinking lines grouped by engine process and position: the position is the last setboard FEN
# (or "start" after new) plus the moves received since; prints the deepest line seen for each.
gui_analysis_table() {
  awk '
    match($0, /\[[0-9]+\] /) {
      pid = substr($0, RSTART + 1, RLENGTH - 3); rest = substr($0, RSTART + RLENGTH)
      dir = substr(rest, 1, 1); text = substr(rest, 3)
      if (dir == ">") {
        if (text ~ /^setboard / && text !~ /^setboard 8\/8\/8\/8\/8\/8\/8\/8/) { pos[pid] = substr(text, 10); nm[pid] = 0 }
        else if (text == "new") { pos[pid] = "start"; nm[pid] = 0 }
        else if (text ~ /^[a-h][1-8][a-h][1-8]/) { nm[pid]++; mv[pid] = mv[pid] " " text }
        if (text ~ /^setboard|^new$/) mv[pid] = ""
      } else if (dir == "<" && text ~ /^ *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ /) {
        split(text, f, " ")
        key = pid " | " pos[pid] (nm[pid] ? " | moves:" mv[pid] : "")
        if (!(key in depth)) order[++n] = key
        depth[key] = f[1]; score[key] = f[2]; pv[key] = f[5] " " f[6] " " f[7]
      }
    }
    END { for (i = 1; i <= n; i++) { k = order[i]; printf "  [%s] depth %s score %s pv %s\n", k, depth[k], score[k], pv[k] } }
  ' "$KELVANE_LOG"
}

# The score of the last thinking line for a position (a fixed text that the position's table key contains,
# see gui_analysis_table); empty when there is none.
gui_score_of() {
  gui_analysis_table | grep -F -- "$1" | tail -1 | sed -E 's/.* score (-?[0-9]+) .*/\1/'
}
# Checks that the engine's score after 1.e4 (Black to move) is from Black's side: below zero.
gui_check_black_score() {
  local score
  score="$(gui_score_of "$1")"
  gui_check "score with Black to move after 1.e4 is Black's view (<= 0; engine printed ${score:-nothing})" \
    awk -v s="${score:-x}" 'BEGIN { exit !(s != "x" && s + 0 <= 0) }'
}

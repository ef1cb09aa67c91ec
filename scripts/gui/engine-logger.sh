#!/usr/bin/env bash
# Starts the engine and copies every line the GUI sends it ("> ") and every line it prints ("< "),
# with a wall-clock time, the seconds since start and the wrapper's process id, into a log file.
#   KELVANE_BIN  the engine binary (default: build/release/kelvane of this repository)
#   KELVANE_LOG  the log file, appended to (default: /tmp/kelvane-engine.log)
#   KELVANE_DIR  if set, the directory the engine starts in (it reads kelvane.ini there); otherwise the
#                directory the GUI starts the wrapper in
# Register this script as the engine's command in a GUI; it is transparent otherwise.
# Signals: SIGINT and SIGTERM sent to the wrapper are logged and passed on to the engine.
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${KELVANE_BIN:-$here/../../build/release/kelvane}"
log="${KELVANE_LOG:-/tmp/kelvane-engine.log}"
me=$$
t0="${EPOCHREALTIME/./}"

# One log line: time of day with milliseconds, seconds since start, process id, direction, text.
logline() {
  local now="${EPOCHREALTIME/./}" tod
  printf -v tod '%(%H:%M:%S)T' "${now:0:${#now}-6}"
  local ms="${now: -6:3}" el=$(( (now - t0) / 1000 ))
  printf '%s.%s %4d.%03d [%d] %s %s\n' "$tod" "$ms" $((el / 1000)) $((el % 1000)) "$me" "$1" "$2" >>"$log"
}

if [ ! -x "$bin" ]; then
  logline '#' "no engine binary at $bin"
  echo "engine-logger: no engine binary at $bin" >&2
  exit 1
fi

if [ -n "${KELVANE_DIR:-}" ]; then cd "$KELVANE_DIR" || exit 1; fi
dir="$(mktemp -d /tmp/kelvane-logger-XXXXXX)"
mkfifo "$dir/in" "$dir/out"
logline '#' "start $bin in $(pwd)"
engine="" reader="" watcher=""

finish() {
  trap '' USR1 USR2 TERM INT
  exec 3>&-
  [ -n "$engine" ] && wait "$engine" 2>/dev/null
  local rc=$?
  [ -n "$reader" ] && wait "$reader" 2>/dev/null
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
  rm -rf "$dir"
  logline '#' "engine ended, exit code $rc"
  exit "$rc"
}
trap 'logline "#" "SIGINT"; [ -n "$engine" ] && kill -INT "$engine" 2>/dev/null' INT
# A GUI that quits writes its last lines (result, quit) and signals at once: the lines still in the pipe
# are read, passed on and logged for a moment (the read goes on after the trap), then the engine gets the
# signal too.
trap 'logline "#" "SIGTERM"; ( exec 3>&-; sleep 0.3; kill -USR2 "$me" 2>/dev/null ) &' TERM
trap '[ -n "$engine" ] && kill -TERM "$engine" 2>/dev/null; finish' USR2
trap 'finish' USR1
trap '' PIPE

"$bin" "$@" <"$dir/in" >"$dir/out" &
engine=$!
# Both pipes are opened here, in the engine's order, before anything else runs.
exec 3>"$dir/in" 4<"$dir/out"
rm -rf "$dir"

# Engine output: passed to the GUI line by line (unbuffered) and logged; at its end the wrapper ends.
(
  exec 3>&-
  trap '' INT TERM
  while IFS= read -r line <&4 || [ -n "$line" ]; do
    printf '%s\n' "$line"
    logline '<' "$line"
  done
  kill -USR1 "$me" 2>/dev/null
) &
reader=$!

# SIGSTOP/SIGCONT cannot be trapped: a GUI that pauses the engine that way (pychess) stops this
# wrapper; a watcher stops and continues the engine with it, and logs both.
(
  exec 3>&- 4<&-
  trap '' INT TERM
  stopped=0
  while kill -0 "$engine" 2>/dev/null; do
    state="$(awk '{print $3}' "/proc/$me/stat" 2>/dev/null)"
    if [ "$state" = T ] && [ "$stopped" = 0 ]; then
      kill -STOP "$engine" 2>/dev/null; stopped=1; logline '#' "SIGSTOP (passed on)"
    elif [ "$state" != T ] && [ "$stopped" = 1 ]; then
      kill -CONT "$engine" 2>/dev/null; stopped=0; logline '#' "SIGCONT (passed on)"
    fi
    sleep 0.2
  done
) &
watcher=$!
exec 4<&-

# GUI input: logged and passed to the engine; at its end the engine's input is closed.
while IFS= read -r line || [ -n "$line" ]; do
  logline '>' "$line"
  printf '%s\n' "$line" >&3 2>/dev/null || break
done
logline '#' "input ended"
finish

# Sourced by the scripts that start X programs headless. start_xvfb FIRST LAST LOG [SCREEN] starts Xvfb on
# the first free display number in FIRST..LAST (no lock file and no socket, and a server that stays up),
# screen SCREEN (default 1024x768x24), with its output in LOG; it sets display (":N", empty when none
# could be started) and xvfb_pid (for the caller to end).
# A server that has exited stays a zombie until it is waited for, and kill -0 still finds a zombie.
xvfb_alive() {
  local state
  state="$(ps -o stat= -p "$1" 2>/dev/null)" && [ -n "$state" ] && [ "${state#Z}" = "$state" ]
}

start_xvfb() {
  local first="$1" last="$2" log="$3" lock
  display=""
  xvfb_pid=""
  # Two X servers started at the same moment on one number can both come up (the later one takes the
  # socket over): runs on this machine choose their numbers one at a time.
  exec {lock}>>/tmp/kelvane-xvfb.lock
  flock -w 60 "$lock"
  start_xvfb_free "$first" "$last" "$log" "${4:-1024x768x24}"
  local status=$?
  flock -u "$lock"
  exec {lock}>&-
  return "$status"
}

start_xvfb_free() {
  local first="$1" last="$2" log="$3" screen="$4" n
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -nolisten tcp -screen 0 "$screen" >"$log" 2>&1 &
    xvfb_pid=$!
    # The server is ours once the lock file holds its process number and its socket is there (another
    # program may have taken the number meanwhile; then this server gives up).
    for _ in $(seq 100); do
      if [ -e "/tmp/.X11-unix/X$n" ] && [ "$(tr -dc 0-9 <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
        display=":$n"
        return 0
      fi
      xvfb_alive "$xvfb_pid" || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  return 1
}

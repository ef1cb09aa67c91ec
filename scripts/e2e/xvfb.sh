# Sourced by the scripts that start xboard headless. start_xvfb FIRST LAST LOG starts Xvfb on the first free
# display number in FIRST..LAST (no lock file and no socket, and a server that stays up), with its output in
# LOG; it sets display (":N", empty when none could be started) and xvfb_pid (for the caller to end).
start_xvfb() {
  local first="$1" last="$2" log="$3" n
  display=""
  xvfb_pid=""
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -nolisten tcp -screen 0 1024x768x24 >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; return 0; fi
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  return 1
}

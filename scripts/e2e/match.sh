# Sourced by the end-to-end scripts (e2e_xboard.sh, e2e_uci.sh): the start of a run and one xboard match.
# The script sets root, binary, games and xboard first.
. "$root/scripts/e2e/xvfb.sh"
. "$root/scripts/e2e/private_xboard.sh"

# e2e_start TAG WORK-NAME FIRST-DISPLAY LAST-DISPLAY TOOL...: checks the tools and the engine binary, makes the
# work directory (work) with its cleanup at exit, starts Xvfb on a free display in the range and sets
# failures to 0. TAG begins every line the run prints; a missing piece ends the run.
e2e_start() {
  e2e_tag="$1"
  local name="$2" first="$3" last="$4" tool
  shift 4
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$e2e_tag: FAIL: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
  done
  [ -x "$binary" ] || { echo "$e2e_tag: FAIL: no engine binary at $binary"; exit 1; }
  work="$(mktemp -d "/tmp/$name-XXXXXX")"
  xvfb_pid=""
  match_pid=""
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM
  # A free display.
  start_xvfb "$first" "$last" "$work/xvfb.log" || { echo "$e2e_tag: FAIL: could not start Xvfb"; exit 1; }
  failures=0
}

e2e_cleanup() {
  e2e_stop_xboard
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  if [ "${E2E_KEEP:-0}" = 1 ]; then echo "$e2e_tag: logs kept in $work"; else rm -rf "$work"; fi
}

# e2e_xboard DIR OPTION...: starts xboard on the display with HOME DIR/home and its private settings, output in
# DIR/xboard.out, in a process group of its own (so that it and its engines can be ended together: match_pid).
e2e_xboard() {
  local dir="$1"
  shift
  private_xboard "$dir/home"
  HOME="$dir/home" DISPLAY="$display" setsid "${xboard_run[@]}" "$xboard" "$@" >"$dir/xboard.out" 2>&1 &
  match_pid=$!
}

# Ends the xboard started last, with its engines. When xboard has ended by itself (a finished match), its
# engines may still be carrying out the quit it sent them (Kelvane learning the last game's result): they
# get up to ten seconds to exit before the rest of the group is ended (xboard does not wait for them; the
# sounds it played may stay behind as zombies for a while and are not waited for).
e2e_stop_xboard() {
  if [ -n "$match_pid" ]; then
    if ! kill -0 "$match_pid" 2>/dev/null; then
      for _ in $(seq 100); do
        ps -o stat= -s "$match_pid" 2>/dev/null | grep -qv '^Z' || break
        sleep 0.1
      done
    fi
    kill -- -"$match_pid" 2>/dev/null
    wait "$match_pid" 2>/dev/null
  fi
  match_pid=""
}

# e2e_match NAME LIMIT ENGINE OPTION...: $games games of ENGINE (xboard's first program, started in
# work/NAME/engine) against hoichess (or the xboard engine command in opponent) in xboard's match mode, each game at most LIMIT seconds; then the
# saved PGN is checked. xboard calls the flag itself (-autoCallFlag): a clock that runs out ends the game
# on time (without it xboard only notes the fall and the game goes on). Moves are not animated: xboard
# draws the animation before it reads the engine's reply, so every move of either side would cost about
# 70 ms of its clock (more on a loaded machine), and a long game at ten seconds a side would be lost on
# time by whichever side had less left, whatever it did. A fault adds one to failures.
e2e_match() {
  local name="$1" limit="$2" engine="$3"
  shift 3
  local dir="$work/$name"
  mkdir -p "$dir/home" "$dir/engine" "$dir/opponent"
  e2e_xboard "$dir" -fcp "$engine" -fd "$dir/engine" -scp "${opponent:-/usr/games/hoichess -x}" \
    -sd "$dir/opponent" -matchGames "$games" -sgf "$dir/games.pgn" -saveSettingsOnExit false \
    -popupExitMessage false -adjudicateDrawMoves 150 -autoCallFlag true -animateMoving false -debug -nameOfDebugFile "$dir/xboard.debug" "$@"
  local waited=0 budget=$((games * limit + 20))
  while kill -0 "$match_pid" 2>/dev/null && [ "$waited" -lt "$budget" ]; do
    sleep 1
    waited=$((waited + 1))
  done
  if kill -0 "$match_pid" 2>/dev/null; then
    echo "$e2e_tag: FAIL: $name did not finish within ${budget}s"
    failures=$((failures + 1))
  fi
  e2e_stop_xboard
  "$root/scripts/e2e/check_pgn.sh" "$dir/games.pgn" "$games" "$dir/xboard.debug" || failures=$((failures + 1))
}

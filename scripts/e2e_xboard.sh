#!/usr/bin/env bash
# End-to-end games: Kelvane plays hoichess in xboard's match mode under a headless X server, with
# several time controls and with and without pondering; the saved PGN must show every game finished,
# no illegal move, no time forfeit and no crash.
# Usage: scripts/e2e_xboard.sh [kelvane binary] [games per time control]
#   E2E_KEEP=1 keeps the work directory (PGN and xboard debug logs) for inspection.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$root/build/release/kelvane}")"
games="${2:-2}"
xboard=/usr/games/xboard

. "$root/scripts/e2e/match.sh"
e2e_start e2e kelvane-e2e 90 189 "$xboard" /usr/games/hoichess Xvfb

# One match: name, seconds a game may take at most, xboard time control options.
match() {
  local name="$1" limit="$2"
  shift 2
  echo "e2e: $name: $games games, xboard $*"
  e2e_match "$name" "$limit" "$binary" "$@"
}

# Sudden death without pondering (ten and five seconds a game); 40 moves per control with pondering; a small
# increment with pondering. xboard uses ping throughout, since the engine announces it.
match sudden-death 40 -tc 0:10 -inc 0 -xponder
match sudden-death-5 30 -tc 0:05 -inc 0 -xponder
match moves-per-control 80 -tc 0:10 -mps 40 -ponder
match increment 80 -tc 0:04 -inc 0.2 -ponder

# Games from set-up openings (a FEN and the moves already played), as testers start them: xboard sends new,
# force, setboard and the moves, and Kelvane must only record them before its turn.
match fen-openings 40 -lgf "$root/scripts/e2e/fen-openings.pgn" -lgi -1 -tc 0:10 -inc 0 -xponder

# A 3-man ending with the Gaviota tables of package gaviotatb: Kelvane, White with king and rook against
# king, must mate, and its thinking lines must show tablebase hits (" EGTB").
tb_tables=/usr/share/gaviotatb/gtb4
tb_dir="$work/tablebase"
if [ ! -f "$tb_tables/krk.gtb.cp4" ]; then
  echo "e2e: FAIL: tablebase ending: no tables under $tb_tables (scripts/setup.sh installs gaviotatb)"
  failures=$((failures + 1))
else
  mkdir -p "$tb_dir/engine"
  printf 'EGTB_PATH %s\n' "$tb_tables" >"$tb_dir/engine/kelvane.ini"
  echo "8/8/3k4/8/8/8/8/R3K3 w - - 0 1" >"$work/tablebase.fen"
  tb_failures=$failures
  games=1 match tablebase 60 -lpf "$work/tablebase.fen" -tc 0:10 -inc 0 -xponder
  tb_egtb_lines=$(grep -c '<first :.* EGTB *$' "$tb_dir/xboard.debug" 2>/dev/null)
  if [ "$failures" -eq "$tb_failures" ]; then
    if ! grep -q '^\[Result "1-0"\]' "$tb_dir/games.pgn" || ! grep -qi 'mate' "$tb_dir/games.pgn"; then
      echo "e2e: FAIL: tablebase game: Kelvane did not mate with king and rook"
      failures=$((failures + 1))
    elif [ "${tb_egtb_lines:-0}" -eq 0 ]; then
      echo "e2e: FAIL: tablebase game: no thinking line ended with EGTB"
      failures=$((failures + 1))
    else
      echo "e2e: tablebase game: Kelvane mated, $tb_egtb_lines EGTB thinking lines"
    fi
  fi
fi

# Book play: with BOOK_PATH naming the default book, Kelvane opens from it (each book move is its listing and
# then at once its move, no thinking), leaves it for good at the first move it does not know, and learns
# from the result lines xboard sends at the end of each game.
book_play() {
  local dir="$work/book-play"
  mkdir -p "$dir/engine"
  if ! "$root/scripts/make_book.sh" "$binary" "$dir/engine/book.bin" >"$work/make_book.log" 2>&1; then
    echo "e2e: FAIL: the default book could not be built"; cat "$work/make_book.log"
    failures=$((failures + 1)); return
  fi
  printf 'BOOK_PATH book.bin\n' >"$dir/engine/kelvane.ini"
  local before; before="$(md5sum <"$dir/engine/book.bin")"
  mkdir -p "$dir/replay"
  cp "$dir/engine/book.bin" "$dir/replay/book.bin"
  match book-play 40 -tc 0:10 -inc 0 -xponder
  # Per game (xboard's "result" line ends one): the book listings, what follows each of them from Kelvane,
  # and the time from the opponent's move to Kelvane's book move (the log's first column, milliseconds).
  awk -v games="$games" '
    BEGIN { game = 1 }
    / >first *: *result / { game++; left = 0; sent = 0; next }
    / >first *: *([a-h][1-8][a-h][1-8]|go$)/ { sent = $1 + 0; next }
    / <first *: / {
      line = $0; sub(/.*<first *: */, "", line)
      if (line ~ /^ *0 +0 +0 +0 \(/) {
        listings[game]++
        if (left) { print "e2e: FAIL: game " game ": a book move after the book was left"; bad = 1 }
        expect = 1; next
      }
      if (expect && line !~ /^move /) { print "e2e: FAIL: game " game ": \"" line "\" between a book listing and its move"; bad = 1 }
      if (expect && sent > 0 && $1 - sent > slowest) slowest = $1 - sent
      if (expect) { expect = 0; next }
      if (line ~ /^ *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ /) left = 1
    }
    END {
      for (g = 1; g <= games; g++) {
        if (listings[g] < 1) { print "e2e: FAIL: game " g ": no book move"; bad = 1 }
        else print "e2e: book-play: game " g ": " listings[g] " book moves"
      }
      print "e2e: book-play: slowest book answer " slowest + 0 " ms after the opponent'"'"'s move"
      exit bad
    }' "$dir/xboard.debug" || failures=$((failures + 1))
  if [ "$(md5sum <"$dir/engine/book.bin")" = "$before" ]; then
    echo "e2e: FAIL: book-play: the book learned nothing from the results"
    failures=$((failures + 1))
  fi
  # Every game's result is learned, the last one too: the games as xboard sent them (its moves and Kelvane's,
  # and its result line), replayed without thinking into a copy of the book as it was before the match, must
  # give the same book file.
  printf 'BOOK_PATH book.bin\n' >"$dir/replay/kelvane.ini"
  awk '
    / >first *: *new$/ { print "new"; print "force"; next }
    / >first *: *[a-h][1-8][a-h][1-8][qrbn]?$/ { print $NF; next }
    / <first *: *move [a-h][1-8][a-h][1-8][qrbn]?$/ { print $NF; next }
    / >first *: *result / { sub(/.*>first *: */, ""); print; results++ }
    END { print "quit"; print results + 0 >"/dev/stderr" }' "$dir/xboard.debug" >"$dir/replay/input" 2>"$dir/replay/results"
  (cd "$dir/replay" && "$binary" <input >output 2>&1)
  if [ "$(md5sum <"$dir/replay/book.bin")" != "$(md5sum <"$dir/engine/book.bin")" ]; then
    echo "e2e: FAIL: book-play: the book is not the one the $(cat "$dir/replay/results") result lines teach"
    failures=$((failures + 1))
  else
    echo "e2e: book-play: the book learned all $(cat "$dir/replay/results") results"
  fi
}
book_play

# Waits until the file $log has at least $2 (default 1) lines matching the pattern $1 (up to 20 s).
count_seen() {
  local n
  for _ in $(seq 200); do
    n="$(grep -cE "$1" "$log" 2>/dev/null)"
    [ "${n:-0}" -ge "${2:-1}" ] && return 0
    sleep 0.1
  done
  return 1
}

# xboard's menus while the engine thinks: New Game (Ctrl+N) must end the search at once with no stale move,
# and Move Now (Ctrl+M) must bring the move at once. Keys go to the window under the pointer (no window
# manager). The engine plays White in a five-minute game, so it would think for seconds on its own.
gui_actions() {
  local dir="$work/gui-actions" log="$work/gui-actions/xboard.debug"
  mkdir -p "$dir/home" "$dir/engine"
  echo "e2e: gui-actions: New Game and Move Now while the engine thinks"
  if ! command -v xdotool >/dev/null 2>&1; then
    echo "e2e: FAIL: xdotool is not installed (scripts/setup.sh installs it)"
    failures=$((failures + 1))
    return
  fi
  e2e_xboard "$dir" -fcp "$binary" -fd "$dir/engine" -initialMode MachineWhite \
    -tc 5 -saveSettingsOnExit false -popupExitMessage false -debug -nameOfDebugFile "$log"
  local ok=1
  count_seen '>first : go$' && sleep 2 || ok=0
  DISPLAY="$display" xdotool mousemove 200 200 && sleep 0.3
  DISPLAY="$display" xdotool key ctrl+n
  count_seen '>first : new$' || ok=0
  sleep 2
  DISPLAY="$display" xdotool key ctrl+w
  count_seen '>first : go$' 2 || ok=0
  sleep 2
  # A key press can be lost on a loaded machine: Move Now is pressed again until xboard sends "?".
  local tries=0
  until grep -qE '>first : [?]$' "$log" 2>/dev/null || [ "$tries" -ge 3 ]; do
    DISPLAY="$display" xdotool key ctrl+m
    tries=$((tries + 1))
    for _ in $(seq 30); do grep -qE '>first : [?]$' "$log" 2>/dev/null && break; sleep 0.1; done
  done
  count_seen '>first : [?]$' && count_seen '<first : move ' || ok=0
  sleep 1
  e2e_stop_xboard
  # From the log (times in milliseconds): no move between the first go and the second, the pong after
  # New Game within a second of it, and the move within a second of "?".
  awk -v ok="$ok" '
    { t = $1 + 0 }
    / >first : go$/ { gos++ }
    # The move after "?" may come in the same millisecond: its delay is 0, so "moved" records that it came.
    / <first : move / { if (gos == 1) stale++; if (asked && !moved) { moved = 1; delay = t - asked } }
    / >first : new$/ && gos == 1 { newAt = t }
    / >first : ping / && newAt && !pingAt { pingAt = t; want = $NF }
    / <first : pong / && pingAt && $NF == want && !pongAt { pongAt = t }
    / >first : [?]$/ { asked = t }
    END {
      bad = !ok
      if (gos < 2) { print "e2e: FAIL: gui-actions: xboard did not restart the engine"; bad = 1 }
      if (stale) { print "e2e: FAIL: gui-actions: a move of the old search came after New Game"; bad = 1 }
      if (!pongAt || pongAt - pingAt > 1000) { print "e2e: FAIL: gui-actions: New Game not answered at once"; bad = 1 }
      if (!asked || !moved || delay > 1000) { print "e2e: FAIL: gui-actions: Move Now did not bring the move"; bad = 1 }
      if (!bad) printf "e2e: gui-actions: New Game answered in %d ms, Move Now in %d ms\n", pongAt - pingAt, delay
      exit bad
    }' "$log" || failures=$((failures + 1))
}
gui_actions

# A take-back before the engine's turn: xboard loads a set-up opening (new, force, setboard, four moves), its
# Backward key sends undo twice, and Machine White makes Kelvane play White from 4.d3 Bc5; stockfish checks
# that the move is legal there.
undo_play() {
  local dir="$work/undo-play" log="$work/undo-play/xboard.debug"
  mkdir -p "$dir/home" "$dir/engine"
  echo "e2e: undo-play: a move after two take-backs in a set-up game"
  e2e_xboard "$dir" -fcp "$binary" -fd "$dir/engine" \
    -lgf "$root/scripts/e2e/fen-openings.pgn" -lgi 1 -tc 5 -saveSettingsOnExit false -popupExitMessage false \
    -debug -nameOfDebugFile "$log"
  local ok=1
  count_seen '>first : d7d6$' || ok=0
  DISPLAY="$display" xdotool mousemove 200 200 && sleep 0.3
  DISPLAY="$display" xdotool key alt+Left
  count_seen '>first : undo$' 1 || ok=0
  DISPLAY="$display" xdotool key alt+Left
  count_seen '>first : undo$' 2 || ok=0
  DISPLAY="$display" xdotool key ctrl+w
  count_seen '<first : move ' || ok=0
  e2e_stop_xboard
  local move fen before after
  move="$(grep -m1 -oE '<first : move [a-h][1-8][a-h][1-8][qrbn]?' "$log" | awk '{print $NF}')"
  fen="r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
  before="$(printf 'position fen %s moves d2d3 f8c5\nd\nquit\n' "$fen" | /usr/games/stockfish | grep '^Fen:')"
  after="$(printf 'position fen %s moves d2d3 f8c5 %s\nd\nquit\n' "$fen" "$move" | /usr/games/stockfish | grep '^Fen:')"
  if [ "$ok" -ne 1 ] || [ -z "$move" ]; then
    echo "e2e: FAIL: undo-play: no undo or no move from Kelvane"
    failures=$((failures + 1))
  elif [ "$before" = "$after" ] || grep -qE 'first.*[Ii]llegal|<first : (Illegal|Error)' "$log"; then
    echo "e2e: FAIL: undo-play: $move is not a legal White move after 4.d3 Bc5"
    failures=$((failures + 1))
  else
    echo "e2e: undo-play: Kelvane played $move after the take-backs"
  fi
}
undo_play

if [ "$failures" -ne 0 ]; then
  echo "e2e: $failures match(es) failed"
  exit 1
fi
echo "e2e: all matches passed"

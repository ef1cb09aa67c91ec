#!/usr/bin/env bash
# Builds the default opening book from the lines of the PolyGlot book in Debian's gnuchess-book (public
# domain): `polyglot dump-book` lists every line of each colour; each line becomes a PGN game won by the
# side whose line it is, the most played lines first, and the engine's own mkbook turns the games into a
# book file. The book is then checked for the main first moves and their main answers.
# Usage: scripts/make_book.sh [kelvane binary] [output book] (defaults: build/release/kelvane, build/book/kelvane-book.bin)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
engine="$(realpath "${1:-$root/build/release/kelvane}")"
out="${2:-$root/build/book/kelvane-book.bin}"
source_book=/usr/share/games/gnuchess/book.bin
polyglot=/usr/games/polyglot
depth=16     # half-moves of each line that go into the book
min_share=10 # a line whose own side plays a move of a smaller share (percent) within the depth is left out

for f in "$source_book" "$polyglot" "$engine"; do
  [ -e "$f" ] || { echo "make_book: $f is missing (scripts/setup.sh installs gnuchess-book and polyglot)" >&2; exit 1; }
done
work="$(mktemp -d /tmp/kelvane-book-XXXXXX)"
trap 'rm -rf "$work"' EXIT
for colour in white black; do
  "$polyglot" dump-book -bin "$source_book" -color "$colour" -out "$work/$colour.txt" >/dev/null
done
# Every move's share comes from the dump of its own side: White's moves from White's lines, Black's from
# Black's. Both colours' lines are then fed to mkbook in one order: at every ply the move with the larger
# share first (and one move's lines together), so that each node's eight places go to its most played
# moves, whichever colour's line brings them.
awk -v depth="$depth" -v min="$min_share" '
  # The moves of a dump line up to the depth, each with its share (-1 where the dump gives none).
  function parse(line,   n, tok, i, t) {
    gsub(/\{[^}%]*\}/, "", line)  # transposition and cycle notes
    sub(/^[0-9]+: */, "", line)
    n = split(line, tok, " ")
    plies = 0
    for (i = 1; i <= n && plies < depth; i++) {
      t = tok[i]
      if (t ~ /^[0-9]+\.$/) continue
      plies++
      share[plies] = -1
      if (match(t, /\{[0-9]+%\}/)) {
        share[plies] = substr(t, RSTART + 1, RLENGTH - 3) + 0
        t = substr(t, 1, RSTART - 1)
      }
      move[plies] = t
    }
  }
  FNR == 1 { file++; next }  # the heading of each dump
  file <= 2 {
    # First pass over both dumps: the share of every move after its line so far.
    parse($0)
    prefix = ""
    for (i = 1; i <= plies; i++) {
      if (share[i] >= 0) known[prefix " " move[i]] = share[i]
      prefix = prefix " " move[i]
    }
    next
  }
  {
    colour = file == 3 ? "white" : "black"
    parse($0)
    if (plies == 0) next
    key = ""; text = ""; prefix = ""; keep = 1
    for (i = 1; i <= plies; i++) {
      # A line in which its own side plays a rare move is left out.
      if (share[i] >= 0 && share[i] < min) { keep = 0; break }
      s = (prefix " " move[i]) in known ? known[prefix " " move[i]] : 0
      key = key sprintf("%03d%-8s", 999 - s, move[i])
      if (i % 2 == 1) text = text (i + 1) / 2 ". "
      text = text move[i] " "
      prefix = prefix " " move[i]
    }
    if (keep) printf "%s\t%s\t%s\n", key, colour, text
  }' "$work/white.txt" "$work/black.txt" "$work/white.txt" "$work/black.txt" |
  LC_ALL=C sort -t "$(printf '\t')" -k1,1 -s |
  awk -F '\t' '{ printf "[Event \"gnuchess-book %s line %d\"]\n\n%s%s\n\n", $2, NR, $3, $2 == "white" ? "1-0" : "0-1" }' \
    >"$work/lines.pgn"
(cd "$work" && printf 'mkbook lines.pgn book.bin %d\nquit\n' "$depth" | "$engine" >mkbook.log)
summary="$(grep 'Games processed' "$work/mkbook.log" | tail -n 1)"
errors="$(grep -c '^Error reading game' "$work/mkbook.log" || true)"
echo "make_book: $summary, $(grep -c '^\[Event' "$work/lines.pgn") lines, $(stat -c %s "$work/book.bin") bytes"
[ "$errors" -eq 0 ] || { echo "make_book: $errors lines could not be read" >&2; exit 1; }
# The main first moves and their main answers must be in the book.
echo "BOOK_PATH book.bin" >"$work/kelvane.ini"
check() {  # check "moves played" "moves the book must offer"
  local listing
  listing="$(cd "$work" && printf 'new\nforce\n%s\nbook\nquit\n' "$(echo "$1" | tr ' ' '\n')" | "$engine" | grep '^   0 ' || true)"
  for m in $2; do
    case "$listing" in
      *"($m "* | *",$m "*) ;;
      *) echo "make_book: after '${1:-the start}' the book lacks $m: $listing" >&2; exit 1 ;;
    esac
  done
}
check "" "e2e4 d2d4 c2c4 g1f3"
check "e2e4" "e7e5 c7c5"
check "d2d4" "g8f6 d7d5"
check "c2c4" "g8f6 e7e5"
check "g1f3" "g8f6 d7d5"
mkdir -p "$(dirname "$out")"
mv "$work/book.bin" "$out"

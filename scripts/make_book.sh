#!/usr/bin/env bash
# Builds the default opening book from the lines of the PolyGlot book in Debian's gnuchess-book (public
# domain): `polyglot dump-book` lists every line of each colour; each line becomes a PGN game won by the
# side whose line it is (White's lines first, so that White's most played first moves fill the root), and
# the engine's own mkbook turns the games into a book file.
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
# Black's lines pass through every first move of White that the book knows; only those White plays in its
# own lines are kept, so that rare first moves do not take the root's places.
firsts="$work/firsts.txt"
: >"$firsts"
for colour in white black; do
  awk -v colour="$colour" -v depth="$depth" -v min="$min_share" -v firsts="$firsts" '
    BEGIN { if (colour == "black") while ((getline f < firsts) > 0) known[f] = 1 }
    FNR == 1 { next }  # the heading of the dump
    {
      gsub(/\{[^}%]*\}/, "")  # transposition and cycle notes
      sub(/^[0-9]+: */, "")
      n = split($0, tok, " ")
      text = ""; ply = 0; keep = 1
      for (i = 1; i <= n && ply < depth; i++) {
        t = tok[i]
        if (t ~ /^[0-9]+\.$/) { text = text t " "; continue }
        ply++
        if (match(t, /\{[0-9]+%\}/)) {
          share = substr(t, RSTART + 1, RLENGTH - 3) + 0
          if (share < min) { keep = 0; break }
          t = substr(t, 1, RSTART - 1)
        }
        text = text t " "
      }
      if (!keep || ply == 0) next
      split(text, w, " ")
      if (colour == "white" && !(w[2] in seen)) { seen[w[2]] = 1; print w[2] >> firsts }
      if (colour == "black" && !(w[2] in known)) next
      lines++
      printf "[Event \"gnuchess-book %s line %d\"]\n\n%s%s\n\n", colour, lines, text, colour == "white" ? "1-0" : "0-1"
    }' "$work/$colour.txt"
done >"$work/lines.pgn"
(cd "$work" && printf 'mkbook lines.pgn book.bin %d\nquit\n' "$depth" | "$engine" >mkbook.log)
summary="$(grep 'Games processed' "$work/mkbook.log" | tail -n 1)"
errors="$(grep -c '^Error reading game' "$work/mkbook.log" || true)"
echo "make_book: $summary, $(grep -c '^\[Event' "$work/lines.pgn") lines, $(stat -c %s "$work/book.bin") bytes"
[ "$errors" -eq 0 ] || { echo "make_book: $errors lines could not be read" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
mv "$work/book.bin" "$out"

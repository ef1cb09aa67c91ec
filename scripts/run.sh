#!/usr/bin/env bash
# Builds the Release engine and the default opening book, and starts the engine. With a kelvane.ini in the
# current directory the engine runs here with those settings; without one it runs in build/run, whose
# kelvane.ini names a copy of the default book there (learning goes into the copy). Arguments are passed
# on ("scripts/run.sh --help").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF >&2
book="$root/build/book/kelvane-book.bin"
[ -s "$book" ] || "$root/scripts/make_book.sh" "$root/build/release/kelvane" "$book" >&2
if [ ! -f kelvane.ini ]; then
  run="$root/build/run"
  mkdir -p "$run"
  # Games played here learn into a copy of the book: build/book/kelvane-book.bin is the one "cmake --install"
  # installs, and stays as make_book.sh made it.
  [ -s "$run/kelvane-book.bin" ] || cp "$book" "$run/kelvane-book.bin"
  if [ ! -f "$run/kelvane.ini" ] || grep -qxF "BOOK_PATH $book" "$run/kelvane.ini"; then
    printf 'BOOK_PATH kelvane-book.bin\n' >"$run/kelvane.ini"
  fi
  cd "$run"
fi
exec "$root/build/release/kelvane" "$@"

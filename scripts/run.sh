#!/usr/bin/env bash
# Builds the Release engine and the default opening book, and starts the engine. With a kelvane.ini in the
# current directory the engine runs here with those settings; without one it runs in build/run, whose
# kelvane.ini names the default book. Arguments are passed on ("scripts/run.sh --help").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF >&2
book="$root/build/book/kelvane-book.bin"
[ -s "$book" ] || "$root/scripts/make_book.sh" "$root/build/release/kelvane" "$book" >&2
if [ ! -f kelvane.ini ]; then
  mkdir -p "$root/build/run"
  [ -f "$root/build/run/kelvane.ini" ] || printf 'BOOK_PATH %s\n' "$book" >"$root/build/run/kelvane.ini"
  cd "$root/build/run"
fi
exec "$root/build/release/kelvane" "$@"

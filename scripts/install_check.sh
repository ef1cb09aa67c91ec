#!/usr/bin/env bash
# Checks the install: "cmake --install" of a build into a temporary prefix, the files there (program, manual
# page, xboard plugin file, logo, default configuration and book), then xboard started headless under Xvfb with the
# engine named by the installed plugin file, playing one short game against itself in an empty folder with a
# private HOME, so that the engine must find its installed default configuration.
# Where the machine allows a private mount namespace, the prefix's plugin folder is mounted over the system's
# (/usr/share/games/plugins) for xboard, as an installed package would place it, and xboard's -autoInstall must
# then put the engine into its engine list.
# Usage: scripts/install_check.sh [build dir]   (default build/release)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build/release}")"
fail() { echo "install check: FAIL: $*"; exit 1; }

for tool in /usr/games/xboard Xvfb man; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/setup.sh installs it)"
done
[ -x "$build/kelvane" ] || fail "no engine binary in $build"

work="$(mktemp -d /tmp/kelvane-install-XXXXXX)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The default book goes into the install beside the default configuration (built here when it is missing).
book="$root/build/book/kelvane-book.bin"
if [ ! -s "$book" ]; then
  "$root/scripts/make_book.sh" "$build/kelvane" "$book" >"$work/make_book.log" 2>&1 ||
    { cat "$work/make_book.log"; fail "the default book could not be built"; }
fi
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
plugins="$prefix/share/games/plugins"
for f in games/kelvane share/man/man6/kelvane.6 share/games/kelvane/kelvane.ini share/games/kelvane/kelvane-book.bin \
         share/games/plugins/xboard/kelvane.eng share/games/plugins/logos/kelvane.png; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
[ -x "$prefix/games/kelvane" ] || fail "the installed program is not executable"
[ "$("$prefix/games/kelvane" --version)" = "Kelvane 2.28" ] || fail "the installed program's --version"
man_warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/kelvane.6" 2>&1 >/dev/null)"
[ -z "$man_warnings" ] || fail "manual page: $man_warnings"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man6/kelvane.6" 2>/dev/null | grep -q "HASH_SIZE" || fail "manual page lacks the configuration keys"
eng="$plugins/xboard/kelvane.eng"
[ "$(sed -n 1p "$eng")" = "plugin spec 0.0" ] || fail "plugin file: first line"
command="$(sed -n 2p "$eng")"
[ "$command" = "$prefix/games/kelvane" ] || fail "plugin file names '$command', not the installed program"
sed -n 3p "$eng" | tr ',' '\n' | grep -qx chess || fail "plugin file: no chess variant"
head -c 8 "$plugins/logos/kelvane.png" | od -An -c | grep -q "P   N   G" || fail "logo is no PNG"

# A free display.
. "$root/scripts/e2e/xvfb.sh"
start_xvfb 190 289 "$work/xvfb.log" || fail "could not start Xvfb"

mkdir -p "$work/home" "$work/run"
xboard_args=(-fcp "$command" -scp "$command" -matchGames 1 -tc 0:02 -inc 0 -adjudicateDrawMoves 40
             -sgf "$work/game.pgn" -popupExitMessage false -debug -nameOfDebugFile "$work/xboard.debug")
run_xboard() {
  (cd "$work/run" && env -u XDG_CONFIG_HOME HOME="$work/home" DISPLAY="$display" timeout 120 "$@") >"$work/xboard.out" 2>&1
}
mounted=no
# xboard looks for plugin files and logos in the system folders only: where the machine allows a private mount
# namespace, the prefix's plugin folder stands in for the system's there, and xboard reads and saves its
# settings in the private HOME (scripts/e2e/private_xboard.sh). The settings xboard saves when the match ends
# hold its engine list.
. "$root/scripts/e2e/private_xboard.sh"
if [ -d /usr/share/games/plugins ]; then
  private_xboard "$work/home" "$plugins" /usr/share/games/plugins
  if [ "$xboard_private" = yes ] &&
     run_xboard "${xboard_run[@]}" /usr/games/xboard -autoInstall chess "${xboard_args[@]}" \
       -saveSettingsOnExit true -saveSettingsFile "$work/settings"; then
    mounted=yes
  fi
fi
if [ "$mounted" = no ]; then
  private_xboard "$work/home"
  run_xboard "${xboard_run[@]}" /usr/games/xboard "${xboard_args[@]}" -saveSettingsOnExit false ||
    { tail -5 "$work/xboard.out"; fail "xboard did not finish the game"; }
fi
grep -q '^\[White "Kelvane 2.28"\]' "$work/game.pgn" 2>/dev/null || fail "no game of Kelvane in xboard's PGN"
grep -q '^\[Result "\(1-0\|0-1\|1/2-1/2\)"\]' "$work/game.pgn" || fail "the game did not finish"
grep -q 'myname="Kelvane 2.28"' "$work/xboard.debug" || fail "xboard did not see the engine's features"
if grep -q "No configuration file!" "$work/xboard.debug"; then fail "the engine did not find its installed configuration"; fi
grep -qF "Book $prefix/share/games/kelvane/kelvane-book.bin opened" "$work/xboard.debug" ||
  fail "the engine did not open the installed book"
# A copy of the installed configuration and book in the user's folder plays its own copy of the book: the
# configuration names the book relative to its own folder.
userconf="$work/home2/.config/kelvane"
mkdir -p "$userconf" "$work/run2"
cp "$prefix/share/games/kelvane/kelvane.ini" "$prefix/share/games/kelvane/kelvane-book.bin" "$userconf/"
grep -qx "BOOK_PATH kelvane-book.bin" "$userconf/kelvane.ini" || fail "the installed configuration does not name its book by its file name"
copied="$(cd "$work/run2" && printf 'quit\n' | env -u XDG_CONFIG_HOME HOME="$work/home2" "$prefix/games/kelvane" 2>&1)"
grep -qxF "Book $userconf/kelvane-book.bin opened" <<<"$copied" ||
  fail "a copied configuration did not open its copied book: $(grep -i book <<<"$copied" | head -2)"
# xboard's engine list: with the plugin folder in place, -autoInstall adds the engine named by the plugin file
# (an engine given with -fcp alone is not added to it).
listed=no
if [ "$mounted" = yes ]; then
  [ -s "$work/settings" ] || fail "xboard saved no settings when the match ended"
  awk '/^-firstChessProgramNames/ { on = 1 } on { print } on && /^}/ { exit }' "$work/settings" | grep -qF "$command" ||
    fail "xboard's engine list lacks the installed engine"
  listed=yes
fi
echo "install check: passed (prefix layout, plugin file and logo$([ "$mounted" = yes ] && echo ' in the system plugin folder'), a game under xboard with the installed configuration and book, a copied pair plays its copy$([ "$listed" = yes ] && echo ', Kelvane in the engine list'))"

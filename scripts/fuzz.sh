#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while: scripts/fuzz.sh [seconds per target]
# The engine's sources are compiled once, in parallel, into an archive that every target links against (a
# target takes only what it uses: the position target the board alone).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
out="$root/build/fuzz"
obj="$out/obj"
flags=(-std=c++20 -Wall -Wextra -Werror -O1 -g -fno-sanitize-recover=all -I"$root/src")
rm -rf "$obj"
mkdir -p "$obj"
export root obj
find "$root/src" -name '*.cpp' ! -path '*/src/main.cpp' -print0 |
  xargs -0 -P "$(nproc)" -I{} sh -c 'f="{}"; o="$obj/$(echo "${f#$root/src/}" | tr / _).o"; exec clang++ "$@" -c "$f" -o "$o"' \
    sh "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined
rm -f "$out/libengine.a"
ar rcs "$out/libengine.a" "$obj"/*.o
for target in "$root"/fuzz/fuzz_*.cpp; do
  name="$(basename "$target" .cpp)"
  clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined "$target" "$out/libengine.a" -o "$out/$name" \
    -lpthread -lgaviotatb -lm
  mkdir -p "$out/corpus-$name"
  [ -d "$root/fuzz/seeds-$name" ] && cp -n "$root/fuzz/seeds-$name"/* "$out/corpus-$name/" 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  (cd "$out" && "./$name" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 "corpus-$name" 2>&1 | tail -n 12)
done

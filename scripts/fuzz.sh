#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while: scripts/fuzz.sh [seconds per target]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
out="$root/build/fuzz"
mkdir -p "$out"
for target in "$root"/fuzz/fuzz_*.cpp; do
  name="$(basename "$target" .cpp)"
  # The position target needs the board alone; the others the whole engine.
  if [ "$name" = fuzz_position ]; then
    sources=$(find "$root/src/board" -name '*.cpp')
  else
    sources=$(find "$root/src" -name '*.cpp' ! -path '*/src/main.cpp')
  fi
  clang++ -std=c++20 -Wall -Wextra -Werror -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I"$root/src" \
    "$target" $sources -o "$out/$name" -lpthread -lgaviotatb -lm
  mkdir -p "$out/corpus-$name"
  [ -d "$root/fuzz/seeds-$name" ] && cp -n "$root/fuzz/seeds-$name"/* "$out/corpus-$name/" 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  (cd "$out" && "./$name" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 "corpus-$name" 2>&1 | tail -n 12)
done

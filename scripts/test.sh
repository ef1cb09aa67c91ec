#!/usr/bin/env bash
# Builds and runs every test: the suite in Release, the benchmark signature, the install check, the slow
# perft check, the suite again under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded tests under
# ThreadSanitizer, and the end-to-end games under xboard, in both protocols.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
failures=0
started=$(date +%s)
# Every step's output also goes to a log, so that the summary at the end can repeat the lines that say
# what failed (a long run's beginning is easily lost).
log="$(mktemp /tmp/kelvane-test-XXXXXX.log)"
trap 'rm -f "$log"' EXIT
step() { echo; echo "=== $* [at $(($(date +%s) - started)) s]"; echo "=== $*" >>"$log"; }
run() {
  "$@" 2>&1 | tee -a "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "FAILED: $*" | tee -a "$log"; failures=$((failures + 1)); }
}

"$root/scripts/setup.sh" || exit 1

step "Release build and tests"
# The tests are switched on explicitly: scripts/run.sh builds the same folder without them.
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=ON || exit 1
run ctest --test-dir "$root/build/release" --output-on-failure --no-tests=error -j "$jobs" --timeout 600

step "Benchmark signature (bench/signature.txt)"
run "$root/scripts/bench_signature.sh" "$root/build/release/kelvane"

step "Install into a temporary prefix, started by xboard from its plugin file"
run "$root/scripts/install_check.sh" "$root/build/release"

step "Perft up to 10^8 leaves (Release)"
run env KELVANE_SLOW_PERFT=1 "$root/build/release/test_board" --gtest_filter='PerftTest.*'

step "AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DKELVANE_SANITIZE=address -DKELVANE_TESTS=ON || exit 1
run ctest --test-dir "$root/build/asan" --output-on-failure --no-tests=error -j "$jobs" --timeout 1200

step "ThreadSanitizer build and threaded tests"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
"$root/scripts/build.sh" "$root/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DKELVANE_SANITIZE=thread -DKELVANE_TESTS=ON || exit 1
run setarch "$(uname -m)" -R ctest --test-dir "$root/build/tsan" --output-on-failure --no-tests=error -j "$jobs" --timeout 1200 -R Threaded

step "Fuzz targets (short run; scripts/fuzz.sh SECONDS for a long one)"
run "$root/scripts/fuzz.sh" 15

if [ -x "$root/scripts/e2e_xboard.sh" ]; then
  step "End-to-end games under xboard"
  run "$root/scripts/e2e_xboard.sh" "$root/build/release/kelvane"
fi

if [ -x "$root/scripts/e2e_uci.sh" ]; then
  step "End-to-end games in the UCI mode (polyglot under xboard)"
  run "$root/scripts/e2e_uci.sh" "$root/build/release/kelvane"
fi

echo
echo "test command: $(($(date +%s) - started)) s"
if [ "$failures" -ne 0 ]; then
  echo "test command: $failures step(s) failed; what they said of it:"
  grep -E '^=== |FAIL|Failed|\((Timeout|SEGFAULT|Subprocess)' "$log" | grep -B1 -v '^=== ' | grep -v '^--$'
  exit 1
fi
echo "test command: all steps passed"

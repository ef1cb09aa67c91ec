#!/usr/bin/env bash
# Nodes per second of two engine binaries measured in pairs: both run "kelvane bench DEPTH" at the same time,
# each pinned to a core of its own, then again with the cores swapped; every pair gives one ratio (new over
# base) and the median of the ratios is printed. On a shared or virtual machine, whose speed drifts from
# minute to minute, the two binaries of a pair see the same machine, so the ratios scatter far less than
# runs made one after the other.
# Usage: scripts/speed_pairs.sh BASE_BINARY NEW_BINARY [DEPTH] [ROUNDS]   (defaults 8 and 4: 8 pairs)
# Environment: CPUS, the two cores (default "2 3").
set -euo pipefail
base="$1"
new="$2"
depth="${3:-8}"
rounds="${4:-4}"
read -r cpu1 cpu2 <<<"${CPUS:-2 3}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
rate() { taskset -c "$1" "$2" bench "$depth" | awk '$1 == "time" { gsub(",", "", $4); print $4 }' >"$3"; }
echo "bench $depth, $rounds rounds of two pairs, cores $cpu1 and $cpu2; base $base, new $new"
ratios=()
for ((i = 1; i <= rounds; ++i)); do
  for swap in 0 1; do
    if [ "$swap" = 0 ]; then cb="$cpu1" cn="$cpu2"; else cb="$cpu2" cn="$cpu1"; fi
    rate "$cb" "$base" "$out/base" &
    rate "$cn" "$new" "$out/new" &
    wait
    b="$(cat "$out/base")" n="$(cat "$out/new")"
    r="$(awk -v b="$b" -v n="$n" 'BEGIN { printf "%.3f", n / b }')"
    echo "  pair $i.$swap: base $b nps on core $cb, new $n nps on core $cn, ratio $r"
    ratios+=("$r")
  done
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ a[NR] = $1 }
  END { m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
        printf "median ratio %.3f (lowest %.3f, highest %.3f, %d pairs)\n", m, a[1], a[NR], NR }'

#!/usr/bin/env bash
# Compares the node count of "kelvane bench DEPTH" with the figure recorded in bench/signature.txt.
# Usage: scripts/bench_signature.sh [kelvane binary]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$root/build/release/kelvane}"
record="$root/bench/signature.txt"
depth="$(awk '$1 == "depth" { print $2 }' "$record")"
expected="$(awk '$1 == "nodes" { print $2 }' "$record")"
[ -n "$depth" ] && [ -n "$expected" ] || { echo "signature: FAIL: no depth and nodes in $record"; exit 1; }
output="$("$binary" bench "$depth")" || { echo "signature: FAIL: $binary bench $depth failed"; exit 1; }
nodes="$(echo "$output" | awk '$1 == "nodes" { print $2 }')"
echo "$output" | tail -n 2
if [ "$nodes" != "$expected" ]; then
  echo "signature: FAIL: bench $depth gives $nodes nodes, bench/signature.txt records $expected"
  exit 1
fi
echo "signature: $nodes nodes at depth $depth, as recorded"

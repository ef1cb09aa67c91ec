#!/usr/bin/env bash
# Speed of this tree against an earlier commit, measured side by side in one run on one pinned core:
#   - nodes per second of "kelvane bench DEPTH" (the two binaries in turn, RUNS runs each; node counts that
#     differ are shown: the trees are then not the same, for instance when a change of the search lies between);
#   - perft leaves per second against stockfish's "go perft" on the same positions and depths.
# Usage: scripts/speed_compare.sh [BASE_COMMIT] [DEPTH] [RUNS]   (defaults 9cced65, 8, 5)
# Environment: CPU (the core to pin to, default 2), SKIP_BUILD=1 (use the binaries built last time),
#              PERFT=0 (leave the perft comparison out), STOCKFISH (default /usr/games/stockfish).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
base="${1:-9cced65}"
depth="${2:-8}"
runs="${3:-5}"
cpu="${CPU:-2}"
stockfish="${STOCKFISH:-/usr/games/stockfish}"
work="$root/build/compare"
mkdir -p "$work"

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  # The base is built afresh: its files carry the commit's dates, which an older build of another commit
  # would take for up to date.
  rm -rf "$work/base-src" "$work/base"
  mkdir -p "$work/base-src"
  git -C "$root" archive "$base" | tar -x -C "$work/base-src"
  "$work/base-src/scripts/build.sh" "$work/base" -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF >/dev/null
  "$root/scripts/build.sh" "$work/new" -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF >/dev/null
fi
old="$work/base/kelvane"
new="$work/new/kelvane"

# One bench run: prints "nodes nps".
bench() {
  taskset -c "$cpu" "$1" bench "$depth" |
    awk '$1 == "nodes" { n = $2 } $1 == "time" { gsub(",", "", $4); r = $4 } END { print n, r }'
}

echo "bench $depth, $runs runs each, alternating, pinned to core $cpu; base $base"
old_rates=() new_rates=()
for ((i = 1; i <= runs; ++i)); do
  read -r on orate < <(bench "$old")
  read -r nn nrate < <(bench "$new")
  echo "  run $i: nodes base $on new $nn  base $orate nps  new $nrate nps"
  old_rates+=("$orate") new_rates+=("$nrate")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
mo="$(median "${old_rates[@]}")"
mn="$(median "${new_rates[@]}")"
awk -v o="$mo" -v n="$mn" 'BEGIN { printf "bench median: base %.0f nps, new %.0f nps, ratio %.3f\n", o, n, n / o }'

[ "${PERFT:-1}" = 0 ] && exit 0
if [ ! -x "$stockfish" ]; then
  echo "perft: $stockfish not found, comparison left out"
  exit 0
fi
# Kelvane's perft runs on its search thread and prints its own time; the input stays open until it is done.
kelvane_perft() {
  local fen="$1" d="$2" fifo out
  fifo="$(mktemp -u)"
  out="$(mktemp)"
  mkfifo "$fifo"
  taskset -c "$cpu" "$new" <"$fifo" >"$out" 2>/dev/null &
  local pid=$!
  exec 3>"$fifo"
  printf 'setboard %s\nperft %d\n' "$fen" "$d" >&3
  until grep -q 'nodes=' "$out" || ! kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
  printf 'quit\n' >&3
  exec 3>&-
  wait "$pid" || true
  sed -n 's/.*nodes=\([0-9]*\) time=\([0-9.]*\).*/\1 \2/p' "$out"
  rm -f "$fifo" "$out"
}
# Stockfish's time is its whole run less its start-up (measured alone, median of 3).
stockfish_run() {
  local start end
  start=$(date +%s.%N)
  printf "$1" | taskset -c "$cpu" "$stockfish" 2>/dev/null | awk '/Nodes searched/ { print $3 }'
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { print e - s }' >&2
}
sf_start="$(median "$( { stockfish_run 'uci\nisready\nquit\n' >/dev/null; } 2>&1)" \
  "$( { stockfish_run 'uci\nisready\nquit\n' >/dev/null; } 2>&1)" "$( { stockfish_run 'uci\nisready\nquit\n' >/dev/null; } 2>&1)")"
stockfish_perft() {
  local n t
  { n="$(stockfish_run "uci\nisready\nposition fen $1\ngo perft $2\nquit\n" 2>/tmp/speed_compare_sf_time)"; } 
  t="$(cat /tmp/speed_compare_sf_time)"
  echo "$n $(awk -v t="$t" -v s="$sf_start" 'BEGIN { print t - s }')"
}
echo "perft against stockfish (median of 3 each, pinned to core $cpu; stockfish start-up ${sf_start}s taken off)"
while IFS='|' read -r fen d; do
  kt=() st=()
  for i in 1 2 3; do
    read -r kn t < <(kelvane_perft "$fen" "$d"); kt+=("$t")
    read -r sn t < <(stockfish_perft "$fen" "$d"); st+=("$t")
  done
  if [ "$kn" != "$sn" ]; then
    echo "FAIL: perft $d of $fen: kelvane $kn, stockfish $sn"
    exit 1
  fi
  k="$(median "${kt[@]}")" s="$(median "${st[@]}")"
  awk -v k="$k" -v s="$s" -v n="$kn" -v d="$d" -v f="$fen" \
    'BEGIN { printf "  %-66s d%d %11d leaves  kelvane %.2f s  stockfish %.2f s  speed ratio %.2f\n", f, d, n, k, s, s / k }'
done <<'EOF'
rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|6
r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5
8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1|7
r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1|6
rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8|5
r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10|5
EOF

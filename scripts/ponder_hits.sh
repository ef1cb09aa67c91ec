#!/usr/bin/env bash
# Time per reply on ponder hits and misses, from the debug log of an xboard match in which Kelvane is the
# first engine and ponders (for example an e2e match kept with E2E_KEEP=1: work/NAME/xboard.debug).
# A hit is an opponent's move equal to Kelvane's last "Hint:"; the reply time runs from xboard sending the
# move to Kelvane's "move" line; the depth is that of Kelvane's last thinking line before its move.
# Usage: scripts/ponder_hits.sh XBOARD.DEBUG...
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 XBOARD.DEBUG..."; exit 2; }
for log in "$@"; do
  awk '
    $2 == "<first" && $4 == "Hint:" { hint = $5; depth = 0 }
    $2 == "<first" && $4 ~ /^[0-9]+$/ && $5 ~ /^-?[0-9]+$/ { depth = $4 }
    $2 == ">first" && ($4 == "new" || $4 == "force") { waiting = 0; hint = "" }
    $2 == ">first" && $4 ~ /^[a-h][1-8][a-h][1-8][qrbn]?$/ {
      sent = $1; hit = ($4 == hint); hint = ""; if (!hit) depth = 0; waiting = 1
    }
    $2 == "<first" && $4 == "move" && waiting {
      dt = ($1 - sent) / 1000.0
      if (hit) { h++; ht += dt; hd += depth } else { m++; mt += dt; md += depth }
      waiting = 0
    }
    END {
      printf "%s: hits %d: %.2f s a reply (depth %.1f); misses %d: %.2f s a reply (depth %.1f)\n", FILENAME,
             h, h ? ht / h : 0, h ? hd / h : 0, m, m ? mt / m : 0, m ? md / m : 0
    }' "$log"
done

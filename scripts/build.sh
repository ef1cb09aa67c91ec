#!/usr/bin/env bash
# Builds one configuration: scripts/build.sh DIR [cmake options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"
shift
jobs="$(nproc)"
cmake -S "$root" -B "$dir" -DKELVANE_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j "$jobs"

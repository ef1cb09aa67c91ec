#!/usr/bin/env bash
# Builds the Release engine and starts it (reads kelvane.ini from the current directory).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF >&2
exec "$root/build/release/kelvane"

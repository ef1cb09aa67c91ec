#!/usr/bin/env bash
# Builds the Release engine and starts it with the arguments given (none: the xboard engine, which reads the
# configuration file as "kelvane --help" says). It builds the folder scripts/test.sh uses, without the tests;
# each script sets the test switch it needs, so they run in either order.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF >&2
exec "$root/build/release/kelvane" "$@"

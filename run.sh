#!/usr/bin/env bash
# Builds Tessary (Release) when needed and starts it with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh" run
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build/release" --target tessary -j"$(nproc)" >&2
exec "$here/build/release/tessary" "$@"

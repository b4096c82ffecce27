#!/usr/bin/env bash
# Builds the Debian package with cpack -G DEB and prints its path: by default
# of the program in Release without the tests, built in build/package; given a
# build directory that is configured already (./test.sh's build/test), of the
# program built there, as it is.
# Usage: package/build.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" package
if [ $# -gt 0 ]; then
  build="$(cd "$1" && pwd)"
else
  build="$here/build/package"
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=OFF -DTESSARY_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target tessary tessary_icon >&2
rm -f "$build"/tessary_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/tessary_*.deb

#!/usr/bin/env bash
# Builds Tessary and runs the whole test suite; exit code 0 only when every test passed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
build="${TESSARY_BUILD_DIR:-$here/build/test}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE="${TESSARY_BUILD_TYPE:-RelWithDebInfo}" \
      -DTESSARY_WERROR=ON ${TESSARY_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"

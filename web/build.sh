#!/usr/bin/env bash
# Builds the browser page: a directory of static files, build/web/site/ (or
# the directory given), to serve with any web server, e.g.
#   (cd build/web/site && python3 -m http.server 8000)   then open http://localhost:8000/
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" web
build="$here/build/web"
site="${1:-$build/site}"
# Debian's emscripten runs its optimiser on Debian's Node, which finds its
# modules there.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
mkdir -p "$build" "$site"

# The screen images are packed by a native tool, as in the native build.
tool="$build/pack_screens"
if [ ! -x "$tool" ] || [ -n "$(find "$here/tools/pack_screens.cpp" "$here/src/console/screen_source.cpp" \
        "$here/src/platform/cp437.cpp" -newer "$tool")" ]; then
  g++ -std=c++20 -O1 -I"$here/src" -o "$tool" "$here/tools/pack_screens.cpp" \
      "$here/src/console/screen_source.cpp" "$here/src/platform/cp437.cpp"
fi
"$tool" "$build/packedScreens.cpp.new" "$here"/data/screens/*.txt
cmp -s "$build/packedScreens.cpp.new" "$build/packedScreens.cpp" 2>/dev/null \
  || mv "$build/packedScreens.cpp.new" "$build/packedScreens.cpp"
rm -f "$build/packedScreens.cpp.new"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
emcmake cmake -S "$here/web" -B "$build/program" -DCMAKE_BUILD_TYPE=Release \
  -DPACKED_SCREENS="$build/packedScreens.cpp" "${launcher[@]}" >/dev/null
cmake --build "$build/program" -j"$(nproc)"
cp "$build/program/tessary.js" "$build/program/tessary.wasm" "$here/web/index.html" "$here/web/page.js" \
   "$here/web/sw.js" "$here/web/manifest.webmanifest" "$site/"
echo "site: $site"

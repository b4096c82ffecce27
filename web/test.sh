#!/usr/bin/env bash
# Builds the browser page and runs it in headless Chromium (tests/web/browser_test.py)
# with a picture of the corpus when there is one, compared with the native
# program given (default: the test build's, when it is built).
# Usage: web/test.sh [TESSARY]
# Exit code 0 passed, 77 skipped (no emscripten, Chromium or chromedriver).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" web-test || true
for tool in emcmake chromium chromedriver; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: the browser page test: no $tool (scripts/setup.sh web-test installs emscripten, chromium, chromium-driver)"
    exit 77
  fi
done
"$here/web/build.sh" >/dev/null
corpus="${TESSARY_CORPUS_DIR:-$here/../shared/corpus}"
picture="$(ls "$corpus"/*.ans 2>/dev/null | head -n 1 || true)"
tessary="${1:-$here/build/test/tessary}"
[ -x "$tessary" ] || tessary=""
exec timeout 300 python3 "$here/tests/web/browser_test.py" "$here/build/web/site" \
  ${picture:+"$picture"} ${picture:+${tessary:+"$tessary"}}

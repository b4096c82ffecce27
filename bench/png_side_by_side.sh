#!/usr/bin/env bash
# Renders the art corpus to PNG with Tessary (one process for all files) and
# with ansilove (one run per file, as it takes one file at a time), and prints
# both times and their ratio. Installs ansilove (Debian package) when missing;
# the build itself never needs it.
# Usage: bench/png_side_by_side.sh [tessary program] [corpus directory]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$here/build/test/tessary}"
corpus="${2:-${TESSARY_CORPUS_DIR:-$here/../shared/corpus}}"
if ! command -v ansilove >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ansilove >&2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/tessary" "$work/ansilove"
find "$corpus" -maxdepth 1 -type f ! -name MANIFEST.tsv -exec cp {} "$work/in/" \;
files=("$work"/in/*)

now() { date +%s.%N; }
start=$(now)
"$program" /CONVERT:PNG /OUT:"$work/tessary" /FORCE "${files[@]}" 2>/dev/null || true
tessary=$(echo "$(now) - $start" | bc)
start=$(now)
for f in "${files[@]}"; do
  ansilove -q -o "$work/ansilove/$(basename "$f").png" "$f" >/dev/null 2>&1 || true
done
ansilove=$(echo "$(now) - $start" | bc)
echo "files: ${#files[@]}"
echo "tessary (one process, all processors): ${tessary} s"
echo "ansilove (one run per file): ${ansilove} s"
echo "ratio: $(echo "scale=2; $ansilove / $tessary" | bc)"

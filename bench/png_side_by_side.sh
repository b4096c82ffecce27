#!/usr/bin/env bash
# Renders the art corpus to PNG with Tessary (one process for all files) and
# with ansilove (one run per file, as it takes one file at a time; 9-dot
# cells, -b 9, as Tessary draws them), and prints
# for each the files written, the wall and CPU time and the PNGs' total size,
# and the ratio of the times. Every input gets an output name of its own
# (files of one name with different extensions are copied under NAME-EXT.EXT),
# and the run fails unless both wrote a PNG for every file. Installs ansilove
# (Debian package) when missing; the build itself never needs it.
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
declare -A stems=()
while IFS= read -r -d '' f; do
  name="$(basename "$f")"
  stem="${name%.*}"
  stems[$stem]=$(( ${stems[$stem]:-0} + 1 ))
done < <(find "$corpus" -maxdepth 1 -type f ! -name MANIFEST.tsv -print0)
while IFS= read -r -d '' f; do
  name="$(basename "$f")"
  stem="${name%.*}"
  [ "${stems[$stem]}" -gt 1 ] && name="$stem-${name##*.}.${name##*.}"
  cp "$f" "$work/in/$name"
done < <(find "$corpus" -maxdepth 1 -type f ! -name MANIFEST.tsv -print0)
files=("$work"/in/*)

# wall seconds, user + system CPU seconds of a command, into $wall and $cpu.
timed() {
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@"
  read -r wall user system < "$work/time"
  cpu=$(echo "$user + $system" | bc)
}
# The PNG files in a directory and their total size in bytes.
pngs() { find "$1" -maxdepth 1 -name '*.png' | wc -l; }
bytes() { find "$1" -maxdepth 1 -name '*.png' -printf '%s\n' | awk '{s += $1} END {print s + 0}'; }

status=0
timed "$program" /CONVERT:PNG /OUT:"$work/tessary" /FORCE "${files[@]}" 2>"$work/tessary.err" || status=$?
tessary_wall=$wall tessary_cpu=$cpu
if [ "$status" -ne 0 ]; then
  echo "tessary ended with exit code $status:" >&2
  cat "$work/tessary.err" >&2
  exit 1
fi
cat > "$work/ansilove.sh" <<'EOF'
for f in "$@"; do
  ansilove -q -b 9 -o "$OUT/$(basename "$f").png" "$f" >/dev/null 2>&1 || echo "ansilove failed on $f" >&2
done
EOF
OUT="$work/ansilove" timed bash "$work/ansilove.sh" "${files[@]}"
ansilove_wall=$wall ansilove_cpu=$cpu
echo "files: ${#files[@]}"
echo "tessary (one process, all processors): $(pngs "$work/tessary") PNGs, $(bytes "$work/tessary") bytes, ${tessary_wall} s wall, ${tessary_cpu} s CPU"
echo "ansilove (one run per file): $(pngs "$work/ansilove") PNGs, $(bytes "$work/ansilove") bytes, ${ansilove_wall} s wall, ${ansilove_cpu} s CPU"
echo "ratio (wall): $(echo "scale=2; $ansilove_wall / $tessary_wall" | bc)"
for side in tessary ansilove; do
  if [ "$(pngs "$work/$side")" -ne "${#files[@]}" ]; then
    echo "$side wrote $(pngs "$work/$side") PNGs for ${#files[@]} files" >&2
    exit 1
  fi
done

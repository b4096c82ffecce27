#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time, seeded from
# the art corpus when it is there and from fuzz/seeds/<target>/ (inputs that
# once found a fault) when the target has one.
# Usage: fuzz/run.sh [seconds per target, default 60]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$here/build/fuzz"
"$here/scripts/setup.sh" fuzz
CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_FUZZ=ON \
      -DTESSARY_BENCHMARKS=OFF >/dev/null
targets=$(cd "$here/fuzz" && ls *.cpp | sed 's/\.cpp$//')
cmake --build "$build" -j"$(nproc)" --target $(printf 'fuzz_%s ' $targets)
seeds="$build/seeds"
mkdir -p "$seeds"
corpus="${TESSARY_CORPUS_DIR:-$here/../shared/corpus}"
if [ -d "$corpus" ]; then
  find "$corpus" -maxdepth 1 -type f ! -name MANIFEST.tsv -exec cp -f {} "$seeds/" \;
  chmod -R u+w "$seeds"
else
  echo "no art corpus at $corpus: fuzzing from empty seeds" >&2
fi
for target in $targets; do
  work="$build/work-$target"
  mkdir -p "$work"
  echo "fuzzing $target for ${seconds}s" >&2
  own="$here/fuzz/seeds/$target"
  [ -d "$own" ] || own=""
  log="$build/$target.log"
  status=0
  "$build/fuzz_$target" "$work" "$seeds" ${own:+"$own"} -max_total_time="$seconds" -max_len=65536 \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$build/$target-" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    tail -n 12 "$log"
    continue
  fi
  # A fault: what the target said about it, its stack, and the input that
  # found it (base64, to be taken into fuzz/seeds/<target>/ once mended).
  grep -v -E '^(#[0-9]+\s+(pulse|NEW|REDUCE|INITED|RELOAD)|"|INFO:)' "$log" | head -n 120
  for artifact in "$build/$target"-crash-* "$build/$target"-timeout-* "$build/$target"-oom-*; do
    [ -f "$artifact" ] || continue
    echo "input $(basename "$artifact") ($(stat -c %s "$artifact") bytes), base64:"
    head -c 16384 "$artifact" | base64 -w 120
  done
  exit "$status"
done

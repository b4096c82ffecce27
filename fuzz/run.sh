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
  "$build/fuzz_$target" "$work" "$seeds" ${own:+"$own"} -max_total_time="$seconds" -max_len=65536 \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$build/$target-" 2>&1 | tail -n 12
done

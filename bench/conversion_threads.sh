#!/usr/bin/env bash
# Converts 500 files (the art corpus copied round-robin under new names) with
# this build, which shares the files among threads of one process, and with the
# build of commit 6625166, which forked one worker process per processor; both
# to the same formats, side by side in one run, alternating, three rounds each.
# Prints the best and median wall time of each and checks that both wrote the
# same bytes and the same messages (the messages sorted, as workers finish
# files in no fixed order).
# Usage: bench/conversion_threads.sh [tessary program] [program of 6625166] [corpus directory]
# Without the second program, 6625166 is exported (git archive) to a temporary
# directory and built there with the flags of test.sh.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$here/build/test/tessary}"
old="${2:-}"
corpus="${3:-${TESSARY_CORPUS_DIR:-$here/../shared/corpus}}"
files_wanted=500
rounds=3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ -z "$old" ]; then
  mkdir -p "$work/old"
  git -C "$here" archive 6625166 | tar -x -C "$work/old"
  cmake -S "$work/old" -B "$work/old/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_WERROR=ON >/dev/null
  cmake --build "$work/old/build" --target tessary -j"$(nproc)" >/dev/null
  old="$work/old/build/tessary"
fi
# A copy of each program, so that a settings write of either leaves the other alone.
cp "$program" "$work/new.bin"
cp "$old" "$work/old.bin"

mkdir -p "$work/in"
mapfile -t sources < <(find "$corpus" -maxdepth 1 -type f ! -name MANIFEST.tsv | sort)
for ((i = 0; i < files_wanted; i++)); do
  source="${sources[i % ${#sources[@]}]}"
  cp "$source" "$work/in/$(printf %03d "$i")-$(basename "$source")"
done
inputs=("$work"/in/*)

now() { date +%s.%N; }
# run NAME PROGRAM FORMAT: one conversion into $work/out-NAME-FORMAT, its time appended to $work/times-NAME-FORMAT.
run() {
  local out="$work/out-$1-$3"
  rm -rf "$out"
  mkdir -p "$out"
  local start
  start=$(now)
  "$2" /CONVERT:"$3" /OUT:"$out" "${inputs[@]}" 2>"$work/messages-$1-$3" || true
  echo "$(now) - $start" | bc >>"$work/times-$1-$3"
}
summary() {  # best and median of the times in a file
  sort -n "$1" | awk '{ t[NR] = $1 } END { printf "best %.2f s, median %.2f s", t[1], t[int((NR + 1) / 2)] }'
}

echo "files: ${#inputs[@]} (the corpus's ${#sources[@]} round-robin), processors: $(nproc), rounds: $rounds"
status=0
for format in PNG ANS UTF8 BIN; do
  for ((r = 0; r < rounds; r++)); do
    run processes "$work/old.bin" "$format"
    run threads "$work/new.bin" "$format"
  done
  same="same bytes"
  diff -r "$work/out-processes-$format" "$work/out-threads-$format" >/dev/null || { same="OUTPUTS DIFFER"; status=1; }
  if ! cmp -s <(sed "s|$work/out-processes-$format|OUT|g" "$work/messages-processes-$format" | sort) \
              <(sed "s|$work/out-threads-$format|OUT|g" "$work/messages-threads-$format" | sort); then
    same="$same, MESSAGES DIFFER"
    status=1
  else
    same="$same, same messages"
  fi
  printf '%-5s processes: %s | threads: %s | %s\n' "$format" \
    "$(summary "$work/times-processes-$format")" "$(summary "$work/times-threads-$format")" "$same"
done
exit $status

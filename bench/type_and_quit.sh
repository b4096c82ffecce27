#!/usr/bin/env bash
# Peak memory (maximum resident set) and wall time of a headless run that types
# one character and quits, against one that quits untouched. The typed
# character changes the settings block (it holds the last character typed), so
# the first writes the block into the program file at the end; the second
# writes nothing. RUNS runs each, on a copy of the program in a private
# directory with an empty configuration; prints each run's figures and the
# median, and the program's size.
#   bench/type_and_quit.sh [PROGRAM] [RUNS]     (defaults: build/test/tessary, 5)
set -euo pipefail
program="$(realpath "${1:-build/test/tessary}")"
runs="${2:-5}"
source "$(dirname "$(realpath "$0")")/private_copy.sh"
echo "program: $(stat -c %s tessary) bytes"

measure() {
    local label="$1" script="$2" figures=()
    for ((i = 0; i < runs; i++)); do
        # Alternate the character typed, so that every run changes the block.
        local typed
        typed=$(printf '%s' "$script" | sed "s/@/$((i % 10))/")
        figures+=("$(printf '%s\n' "$typed" | /usr/bin/time -f '%M %e' ./tessary /NOTITLE 2>&1 >/dev/null | tail -1)")
    done
    printf '%s\n' "${figures[@]}" | sort -n | awk -v l="$label" -v n="$runs" '
        { rss[NR] = $1; wall[NR] = $2; all = all sprintf(" %.1f MB/%.2f s", $1 / 1024, $2) }
        END { m = int((n + 1) / 2); printf "%-22s median peak %.1f MB, %.2f s wall (runs:%s)\n", l, rss[m] / 1024, wall[m], all }'
}

measure "type one character" "text @"
measure "start and quit" ""

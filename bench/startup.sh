#!/usr/bin/env bash
# Start-up cost of the program without a display: RUNS runs each of `/bin/true`
# (the floor: starting any process), `tessary /?` (syntax help) and a headless
# run (title screen skipped, empty script: start, set up, quit), each timed as a
# whole; prints wall-clock and CPU milliseconds per run, then the shared libraries
# loaded and the dynamic loader's relocations for `tessary /?`.
#   bench/startup.sh [PROGRAM] [RUNS]     (defaults: build/test/tessary, 200)
set -euo pipefail
program="$(realpath "${1:-build/test/tessary}")"
runs="${2:-200}"
source "$(dirname "$(realpath "$0")")/private_copy.sh"

measure() {
    local label="$1"; shift
    "$@" </dev/null >/dev/null 2>&1 || true
    local start end times
    start=$(date +%s%N)
    times=$( { TIMEFORMAT='%U %S'; time (
        for ((i = 0; i < runs; i++)); do "$@" </dev/null >/dev/null 2>&1 || true; done ) ; } 2>&1 )
    end=$(date +%s%N)
    read -r user sys <<<"$times"
    awk -v l="$label" -v w="$((end - start))" -v u="$user" -v s="$sys" -v n="$runs" \
        'BEGIN { printf "%-22s %6.2f ms wall  %6.2f ms CPU per run\n", l, w / n / 1e6, (u + s) * 1000 / n }'
}

measure "/bin/true" /bin/true
measure "tessary /?" ./tessary '/?'
measure "tessary headless" ./tessary /NOTITLE
echo "shared libraries loaded: $(LD_TRACE_LOADED_OBJECTS=1 ./tessary | grep -c '=>')"
LD_DEBUG=statistics ./tessary '/?' 2>&1 >/dev/null |
    grep -E 'total startup time|final number of relocations:|relative relocations' | sed 's/^ *[0-9]*: *//'

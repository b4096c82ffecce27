#!/usr/bin/env bash
# Converts a generated ANSI picture of 1,000,000 full lines of 80 columns (a colour
# change or a cursor move every few characters, about one escape sequence
# every 8 bytes, as real art has)
# to BIN, ANS, UTF8 and PNG, and prints for each the wall time and the peak
# memory of the conversion (the largest process: the worker that held the
# picture). XBin is tried too: its header holds at most 65,535 lines, so the
# run ends with its failure line.
# Usage: bench/tall_conversion.sh [tessary program] [lines]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$here/build/test/tessary}"
lines="${2:-1000000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work/tall.ans" "$lines" <<'EOF'
import random, sys
path, lines = sys.argv[1], int(sys.argv[2])
random.seed(1)
shapes = [b"\xb0", b"\xb1", b"\xb2", b"\xdb", b"\xdc", b"\xdf", b"A", b"z"]
line_texts = []
for n in range(997):  # a pool of different lines of 80 columns, repeated
    parts, width = [], 0
    while width < 80:
        kind = random.randint(0, 5)
        if kind == 0: parts.append(b"\x1b[%dm" % (30 + random.randint(0, 7)))
        elif kind == 1: parts.append(b"\x1b[%dm" % (40 + random.randint(0, 7)))
        elif kind == 2: parts.append(b"\x1b[1;%dm" % (30 + random.randint(0, 7)))
        elif kind == 3: parts.append(b"\x1b[0;%d;%dm" % (30 + random.randint(0, 7), 40 + random.randint(0, 7)))
        elif kind == 4 and width <= 76:
            parts.append(b"\x1b[2C")
            width += 2
        else: parts.append(b"\x1b[0m")
        run = min(random.randint(1, 3), 80 - width)
        parts.append(b"".join(random.choice(shapes) for _ in range(run)))
        width += run
    line_texts.append(b"".join(parts))  # 80 columns: the next line starts by wrapping
with open(path, "wb") as out:
    for l in range(lines):
        out.write(line_texts[l % len(line_texts)])
EOF
size=$(stat -c %s "$work/tall.ans")
escapes=$(tr -cd '\033' < "$work/tall.ans" | wc -c)
echo "picture: $lines lines, $size bytes, one escape sequence every $((size / escapes)) bytes"
for target in BIN ANS UTF8 PNG XB; do
  /usr/bin/time -f "%e %M" -o "$work/time" "$program" /CONVERT:$target /OUT:"$work/out" /FORCE "$work/tall.ans" \
    2>"$work/errors" || true
  read -r seconds kilobytes < <(tail -1 "$work/time")
  output=$(ls "$work/out" 2>/dev/null | grep -i "\.$target\$\|\.utf8\.ans\$" | head -1 || true)
  outsize=$([ -n "$output" ] && stat -c %s "$work/out/$output" || echo 0)
  printf '%-5s %7.2f s  peak %5d MB  output %d bytes  %s\n' "$target" "$seconds" $((kilobytes / 1024)) "$outsize" \
    "$(tail -c 200 "$work/errors" | tr -d '\r' | tail -1)"
  rm -rf "$work/out"
done

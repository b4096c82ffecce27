#!/usr/bin/env bash
# Builds the Debian package (package/build.sh) and checks it: its name, its
# Depends (the run-time libraries, SDL for the window, no test library), its
# files (program, manual page, launchers, MIME types, icon), then unpacks it
# into a throwaway root and runs the unpacked program on pictures.
# Usage: package/test.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
deb="$("$here/package/build.sh" "$@" | tail -n 1)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
  fi
}

name="$(basename "$deb")"
check "the package is named tessary_VERSION_$(dpkg --print-architecture).deb ($name)" \
  grep -qE "^tessary_[0-9][0-9.]*(~[a-z]+)?_$(dpkg --print-architecture)\.deb$" <<<"$name"

info="$(dpkg-deb -I "$deb")"
depends="$(sed -n 's/^ Depends: //p' <<<"$info")"
echo "Depends: $depends"
for library in libc6 libstdc++6 libtermkey1 libspng0 libdeflate0 'libsdl2-2.0-0 (>= 2.0.18)'; do
  check "Depends names $library" grep -qF "$library" <<<"$depends"
done
for library in libgtest libgmock libbenchmark libvterm libsixel libboost; do
  check "Depends names no $library" bash -c '! grep -qF "$1" <<<"$2"' _ "$library" "$depends"
done
check "the package is tessary" grep -q '^ Package: tessary$' <<<"$info"

contents="$(dpkg-deb -c "$deb")"
for file in ./usr/bin/tessary ./usr/share/man/man1/tessary.1 ./usr/share/doc/tessary/README.md \
    ./usr/share/applications/tessary.desktop ./usr/share/applications/tessary-terminal.desktop \
    ./usr/share/mime/packages/tessary.xml ./usr/share/icons/hicolor/48x48/apps/tessary.png; do
  check "the package holds $file" grep -qE " $file\$" <<<"$contents"
done

root="$work/root"
dpkg -x "$deb" "$root"
usr="$root/usr"
check "the manual page is doc/tessary.1" cmp -s "$usr/share/man/man1/tessary.1" "$here/doc/tessary.1"
check "the icon is a 48x48 PNG" grep -q 'PNG image data, 48 x 48' <<<"$(file "$usr/share/icons/hicolor/48x48/apps/tessary.png")"

# The launchers: the window one opens the files given, the terminal one asks
# for a terminal and the terminal display; both take the types of the XML.
window="$usr/share/applications/tessary.desktop"
terminal="$usr/share/applications/tessary-terminal.desktop"
check "the window launcher runs tessary %F without a terminal" \
  bash -c 'grep -qx "Exec=tessary %F" "$1" && grep -qx "Terminal=false" "$1" && grep -qx "Icon=tessary" "$1"' _ "$window"
check "the terminal launcher runs tessary /TERMINAL %F in a terminal" \
  bash -c 'grep -qx "Exec=tessary /TERMINAL %F" "$1" && grep -qx "Terminal=true" "$1"' _ "$terminal"
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate passes the launchers" desktop-file-validate "$window" "$terminal"
fi
declared="$(grep -o 'mime-type type="[^"]*"' "$usr/share/mime/packages/tessary.xml" | cut -d'"' -f2 | sort)"
for launcher in "$window" "$terminal"; do
  check "$(basename "$launcher") takes every type the XML declares" \
    test "$(sed -n 's/^MimeType=//p' "$launcher" | tr ';' '\n' | sed '/^$/d' | sort)" = "$declared"
done

# The MIME database built from the package's XML alone: each extension finds
# its type, the XBin header its type by magic.
mime="$work/mime"
mkdir -p "$mime/packages"
cp "$usr/share/mime/packages/tessary.xml" "$mime/packages/"
check "update-mime-database takes the XML" bash -c 'update-mime-database "$1" >/dev/null 2>&1' _ "$mime"
for pair in text/x-ansi:*.ans image/x-binary-text:*.bin image/x-xbin:*.xb image/x-artworx:*.adf \
    image/x-icedraw:*.idf text/x-pcboard:*.pcb text/x-pipe-codes:*.an1; do
  check "the database has $pair" grep -qE ":${pair%%:*}:\\${pair#*:}(:|\$)" "$mime/globs2"
done
check "the database knows XBin by its header" grep -q 'image/x-xbin' "$mime/magic"

# The unpacked program: its version, and conversions. The icon picture
# converted again gives the packaged icon.
tessary="$usr/bin/tessary"
check "the unpacked program says its version" grep -q '^Tessary v' <<<"$("$tessary" --version 2>&1)"
mkdir -p "$work/out"
check "the unpacked program converts the icon picture" \
  "$tessary" /CONVERT:PNG /8DOT "/OUT:$work/out" "$here/package/icon.bin"
check "the conversion is the packaged icon" cmp -s "$work/out/icon.png" "$usr/share/icons/hicolor/48x48/apps/tessary.png"
corpus="${TESSARY_CORPUS_DIR:-$here/../shared/corpus}"
picture="$(ls "$corpus"/*.XB "$corpus"/*.ANS 2>/dev/null | head -n 1 || true)"
if [ -n "$picture" ]; then
  check "the unpacked program converts $(basename "$picture") to UTF-8 ANSI" \
    "$tessary" /CONVERT:UTF8 "/OUT:$work/out" "$picture"
  check "the UTF-8 ANSI holds escape sequences" grep -q $'\e\\[' "$work/out/$(basename "${picture%.*}").utf8.ans"
else
  echo "no art corpus at $corpus: the corpus conversion skipped"
fi
echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Installs the Debian packages one purpose needs, those that are missing.
# Usage: scripts/setup.sh [PURPOSE...]   (default: run)
#   run       build and start the program (./run.sh): compiler, cmake, the
#             libraries the program is built with
#   test      run plus the test and benchmark libraries (./test.sh), and
#             python3 for the source checks in .ci/run
#   web       build the browser page (web/build.sh): emscripten
#   web-test  web plus Chromium and its driver, to run the page (web/test.sh)
#   fuzz      clang with libFuzzer (fuzz/run.sh)
#   package   the Debian package tools (scripts/package.sh)
#   all       every one of them
# libboost-dev brings Boost.Asio and Boost.Beast (headers only) for the session server.
# libsdl2-dev is for SDL2's headers (and brings the run-time libsdl2-2.0-0, which
# the window display opens when it is chosen; the program is not linked with it).
# Prints the packages a purpose needs, without installing, with --list.
set -euo pipefail
list_only=false
purposes=()
for argument in "$@"; do
  case "$argument" in
    --list) list_only=true ;;
    *) purposes+=("$argument") ;;
  esac
done
[ ${#purposes[@]} -gt 0 ] || purposes=(run)

run=(g++ cmake make pkg-config libsdl2-dev libtermkey-dev libspng-dev zlib1g-dev libdeflate-dev libboost-dev)
test=("${run[@]}" libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libsixel-dev python3-minimal)
web=(g++ cmake make emscripten)
web_test=("${web[@]}" python3-minimal chromium chromium-driver)
fuzz=("${run[@]}" clang)
package=("${run[@]}" dpkg-dev file shared-mime-info desktop-file-utils)
packages=()
for purpose in "${purposes[@]}"; do
  case "$purpose" in
    run) packages+=("${run[@]}") ;;
    test) packages+=("${test[@]}") ;;
    web) packages+=("${web[@]}") ;;
    web-test) packages+=("${web_test[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    package) packages+=("${package[@]}") ;;
    all) packages+=("${test[@]}" "${web_test[@]}" "${fuzz[@]}" "${package[@]}") ;;
    *) echo "scripts/setup.sh: unknown purpose '$purpose' (run, test, web, web-test, fuzz, package, all)" >&2
       exit 2 ;;
  esac
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)
if $list_only; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
fi

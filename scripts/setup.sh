#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing.
# libboost-dev brings Boost.Asio and Boost.Beast (headers only) for the session server.
# libsdl2-dev is for SDL2's headers (and brings the run-time libsdl2-2.0-0, which
# the window display opens when it is chosen; the program is not linked with it).
# emscripten builds the browser page (web/build.sh); chromium and its driver run
# the page in the tests.
set -euo pipefail
packages=(g++ cmake make pkg-config libsdl2-dev libtermkey-dev libvterm-dev
          libgtest-dev libgmock-dev libbenchmark-dev clang python3-minimal libspng-dev
          zlib1g-dev libdeflate-dev libsixel-dev libboost-dev emscripten chromium chromium-driver)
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

#!/usr/bin/env bash
# Builds Tessary and runs the whole test suite; exit code 0 only when every test passed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh" test
build="${TESSARY_BUILD_DIR:-$here/build/test}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE="${TESSARY_BUILD_TYPE:-RelWithDebInfo}" \
      -DTESSARY_WERROR=ON -DTESSARY_TESTS=ON -DTESSARY_BENCHMARKS=ON ${TESSARY_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
# The suite once more in one process, in an order of its own each run: a test
# that leans on what another left behind fails here. The seed is printed, so
# that an order that fails can be run again (TESSARY_TEST_SEED=N ./test.sh).
seed="${TESSARY_TEST_SEED:-$((RANDOM % 99999 + 1))}"
echo "The suite in one process, shuffled: tessary_tests --gtest_shuffle --gtest_random_seed=$seed"
# (Leaks are looked for above, each test in a process of its own; here what one
# test leaves in state that a later test's reset lets go of would count as one.)
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  ./tessary_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1

#!/usr/bin/env bash
# Installs the dependencies, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${SW_TEST_BUILD_DIR:-$top/build/test}
jobs=$(nproc)

"$top/scripts/install-deps.sh"
# The code under test is optimised as shipped; line tables are enough for the
# sanitizers' stack traces, and the tests' own sources need no optimisation.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSW_SANITIZE=ON \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
      -DSW_TEST_CODE_FLAGS="-O0" \
      -DCMAKE_INSTALL_PREFIX="$build/install"
cmake --build "$build" -j "$jobs"
cmake --install "$build" >/dev/null
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600

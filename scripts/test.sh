#!/usr/bin/env bash
# Installs the dependencies, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${SW_TEST_BUILD_DIR:-$top/build/test}
jobs=$(nproc)

"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSW_SANITIZE=ON \
      -DCMAKE_INSTALL_PREFIX="$build/install"
cmake --build "$build" -j "$jobs"
cmake --install "$build" >/dev/null
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600

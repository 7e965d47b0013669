#!/usr/bin/env bash
# Installs the dependencies, builds and installs the deliverables into
# build/example/install and runs the main job on the bundled example.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/example
prefix=$build/install

"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_TESTS=OFF -DSW_BENCH=OFF \
      -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" >/dev/null

echo "Installed tree:"
(cd "$prefix" && find Workbay -type f | sort)

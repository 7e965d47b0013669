#!/usr/bin/env bash
# Installs the dependencies, builds and installs the deliverables into
# build/example/install and runs the main job on the bundled example project
# (example/run_example.sh: scripts/analyse.sh on example/project): a dry run
# of its Makefile, macro_sieve over every source it compiles, and a summary
# of the architecture-dependent blocks and macros. Then the project is built
# once with libzul_env preloaded and tracing on, and the trace database's
# commands, sources with their headers and targets with what they were made
# from are shown.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/example
prefix=$build/install

"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_TESTS=OFF -DSW_BENCH=OFF \
      -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" >/dev/null

rm -rf "$prefix/example_workspace"
export SW_LAYOUT=$build/install_layout.sh
bash "$top/example/run_example.sh" "$prefix"
bash "$top/example/trace_build.sh" "$prefix"

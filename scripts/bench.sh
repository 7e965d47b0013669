#!/usr/bin/env bash
# Builds an optimised tree and runs the benchmark programs, which print their
# ratios against the C library or the system calls they stand beside.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/bench

"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_TESTS=OFF -DSW_BENCH=ON
cmake --build "$build" -j "$(nproc)"
for b in $(find "$build" -type f -name '*_bench' -perm -u+x | sort); do
  echo "== $(basename "$b")"
  "$b"
done
# Benchmark scripts that set a built program beside its peer on the command line.
for s in "$top"/*/bench/run_bench.sh; do
  echo "== ${s#"$top"/}"
  BUILD=$build bash "$s"
done

#!/usr/bin/env bash
# The instructions of divuvazov's own process (callgrind) on the two header
# inputs of run_bench.sh beside those of gcc's preprocessor (cc1, followed
# under "gcc -E"), and the allocating call sites of divuvazov's run with
# their malloc calls and the instructions spent in them (alloc_sites.py).
#
#   divuvazov/bench/alloc_sites.sh [LAUNCHER]
#
# LAUNCHER as for run_bench.sh; TOP sets how many sites are listed (20).
# Callgrind counts do not depend on the machine's load.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
. "$here/bench_lib.sh"
find_launcher "${1:-}"
need_tools valgrind python3 gcc
make_work
cd "$work"
write_header_inputs

# Instructions of the processes callgrind wrote to the files $1.*, the
# ones whose command line matches $2.
instructions() {
  local total=0 f
  for f in "$1".*; do
    grep -q "^cmd: .*$2" "$f" || continue
    total=$((total + $(awk '/^(summary|totals):/ { print $2; exit }' "$f")))
  done
  echo "$total"
}

for f in headers_c.c headers_cpp.cpp; do
  valgrind --tool=callgrind --separate-callers8=malloc --callgrind-out-file="$work/own.%p" \
    "$launcher" -f "$f" > /dev/null 2>&1
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/gcc.%p" \
    gcc -E -o /dev/null "$f" > /dev/null 2>&1
  own=$(instructions "$work/own" divuvazov)
  cc1=$(instructions "$work/gcc" cc1)
  awk -v f="$f" -v d="$own" -v g="$cc1" 'BEGIN {
    printf "%s: divuvazov %.1f M instructions, gcc (cc1) %.1f M, ratio %.2f\n", f, d / 1e6, g / 1e6, d / g }'
  python3 "$here/alloc_sites.py" "$(ls "$work"/own.* | head -n 1)" "${TOP:-20}"
  echo
  rm -f "$work"/own.* "$work"/gcc.*
done

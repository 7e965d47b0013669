#!/usr/bin/env bash
# Nested invocations M(M(M(...M(1)...))) of growing depth through divuvazov
# and "gcc -E": median wall time per depth (hyperfine), the time per 1,000
# levels with the empty file's fixed cost taken off, and how that grows from
# the smallest depth (1.00 at every depth when the time is linear in the
# depth). The depths stay below the engine's bound on nested expansions.
#
#   divuvazov/bench/nesting_bench.sh [LAUNCHER]
#
# LAUNCHER is the installed "divuvazov" program; default: the one in the
# build tree given by BUILD (default build/bench). DEPTHS and RUNS override
# the depths (default "1000 2000 4000") and the runs per depth.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
runs=${RUNS:-5}
read -r -a depths <<< "${DEPTHS:-1000 2000 4000}"
. "$here/bench_lib.sh"
find_launcher "${1:-}"
need_tools hyperfine jq gcc
make_work
cd "$work"

nest() {
  local depth=$1 i
  {
    echo '#define M(x) x'
    for ((i = 0; i < depth; i++)); do printf 'M('; done
    printf '1'
    for ((i = 0; i < depth; i++)); do printf ')'; done
    echo
  } > "nest_$depth.c"
}
median() {
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$work/hf.json" "$1" > /dev/null 2>&1
  jq '.results[0].median' "$work/hf.json"
}

: > empty.c
d0=$(median "$launcher -f empty.c")
g0=$(median "gcc -E -o /dev/null empty.c")
echo "M(M(M(...))) nesting: median of $runs runs; ms/1k = (time - empty file's) per 1,000 levels"
printf '%8s %12s %10s %8s %12s %10s %8s\n' depth "divuvazov" "ms/1k" growth "gcc" "ms/1k" growth
first_d="" first_g=""
for depth in "${depths[@]}"; do
  nest "$depth"
  "$launcher" -f "nest_$depth.c" > /dev/null 2>&1 || { echo "$0: divuvazov failed at depth $depth" >&2; exit 1; }
  d=$(median "$launcher -f nest_$depth.c")
  g=$(median "gcc -E -o /dev/null nest_$depth.c")
  read -r pd pg < <(awk -v d="$d" -v g="$g" -v d0="$d0" -v g0="$g0" -v n="$depth" \
    'BEGIN { printf "%.4f %.4f\n", (d - d0) * 1e6 / n, (g - g0) * 1e6 / n }')
  [ -n "$first_d" ] || { first_d=$pd; first_g=$pg; }
  awk -v n="$depth" -v d="$d" -v g="$g" -v pd="$pd" -v pg="$pg" -v fd="$first_d" -v fg="$first_g" 'BEGIN {
    gd = fd > 0 ? sprintf("%.2f", pd / fd) : "-"
    gg = fg > 0 ? sprintf("%.2f", pg / fg) : "-"
    printf "%8d %10.1fms %10.2f %8s %10.1fms %10.2f %8s\n", n, d * 1000, pd, gd, g * 1000, pg, gg }'
done
echo "aim: divuvazov's growth stays near 1.00 (linear in the depth)"

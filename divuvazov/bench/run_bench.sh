#!/usr/bin/env bash
# divuvazov beside "gcc -E -o /dev/null" on the same inputs: median wall time
# (hyperfine), the ratio to gcc, the ratio with the fixed cost (the empty
# file) subtracted, and peak memory (GNU time). Then the generated file at
# three sizes, to show that time and memory grow linearly, nested
# invocations of growing depth (nesting_bench.sh), a batch of sources
# through macro_sieve (batch_bench.sh) and a real tree through macro_sieve
# beside gcc -E (tree_bench.sh).
#
#   divuvazov/bench/run_bench.sh [LAUNCHER]
#
# LAUNCHER is the installed "divuvazov" program (beside zadozadavaza.so);
# default: the one in the build tree given by BUILD (default build/bench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
runs=${RUNS:-10}
. "$here/bench_lib.sh"
find_launcher "${1:-}"
need_tools hyperfine jq /usr/bin/time python3 gcc
make_work
cd "$work"

write_header_inputs
: > empty.c
python3 "$here/gen_macro_file.py" 5 generated_5mb.c
python3 "$here/gen_macro_file.py" 2.5 generated_2_5mb.c
python3 "$here/gen_macro_file.py" 1 generated_1mb.c

# Median seconds of one command.
median() {
  local json=$work/hf.json
  hyperfine -N --style none --warmup 2 --runs "$1" --export-json "$json" "$2" > /dev/null 2>&1
  jq '.results[0].median' "$json"
}
gcc -shared -fPIC -O2 -o "$work/peak_rss_probe.so" "$here/peak_rss_probe.c"
# Peak resident set of divuvazov's own process (without its children), KiB.
own_kb() {
  rm -f "$work/own.txt"
  PEAK_RSS_PROBE_OUT=$work/own.txt LD_PRELOAD=$work/peak_rss_probe.so "$launcher" -f "$1" > /dev/null 2>&1
  cat "$work/own.txt"
}
# Peak resident set of one command and its children (GNU time), KiB.
peak_kb() {
  /usr/bin/time -v "$@" 2>&1 > /dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
check_run() {
  "$launcher" -f "$1" > /dev/null 2>&1 || { echo "$0: divuvazov failed on $1" >&2; exit 1; }
}

declare -A dt gt dm gm om
inputs=(empty.c headers_c.c headers_cpp.cpp generated_5mb.c generated_2_5mb.c generated_1mb.c)
for f in "${inputs[@]}"; do
  check_run "$f"
  n=$runs
  case $f in generated_*) n=$(( runs < 5 ? runs : 5 )) ;; esac
  dt[$f]=$(median "$n" "$launcher -f $f")
  gt[$f]=$(median "$n" "gcc -E -o /dev/null $f")
  dm[$f]=$(peak_kb "$launcher" -f "$f")
  gm[$f]=$(peak_kb gcc -E -o /dev/null "$f")
  om[$f]=$(own_kb "$f")
done

echo "divuvazov beside gcc -E (median of $runs runs; generated files 5 runs)"
printf '%-22s %10s %10s %7s %12s %10s %10s %10s\n' input "divuvazov" "gcc" ratio "ratio-fixed" "peak KiB" "own KiB" "gcc KiB"
for f in empty.c headers_c.c headers_cpp.cpp generated_5mb.c; do
  awk -v f="$f" -v d="${dt[$f]}" -v g="${gt[$f]}" -v d0="${dt[empty.c]}" -v g0="${gt[empty.c]}" \
      -v dm="${dm[$f]}" -v om="${om[$f]}" -v gm="${gm[$f]}" 'BEGIN {
    net = (f == "empty.c" || g - g0 <= 0) ? "-" : sprintf("%.2f", (d - d0) / (g - g0));
    printf "%-22s %8.1fms %8.1fms %7.2f %12s %10d %10d %10d\n", f, d * 1000, g * 1000, d / g, net, dm, om, gm }'
done
echo "peak KiB: divuvazov with the host compiler queries it runs (GNU time); own KiB: its own process"
echo "aims: headers_c.c and headers_cpp.cpp ratio <= 1 and ratio-fixed <= 1"

echo
echo "generated file at three sizes (linear growth: time and memory per MB stay level)"
printf '%-22s %6s %10s %10s %12s %12s\n' input MB "divuvazov" "ms/MB" "own KiB" "KiB/MB"
for f in generated_1mb.c generated_2_5mb.c generated_5mb.c; do
  bytes=$(stat -c %s "$f")
  awk -v f="$f" -v b="$bytes" -v d="${dt[$f]}" -v d0="${dt[empty.c]}" -v m="${om[$f]}" -v m0="${om[empty.c]}" 'BEGIN {
    mb = b / 1048576
    printf "%-22s %6.2f %8.1fms %10.1f %12d %12.0f\n", f, mb, d * 1000, (d - d0) * 1000 / mb, m, (m - m0) / mb }'
done

echo
bash "$here/nesting_bench.sh" "$launcher"

echo
# A batch through macro_sieve: the host compiler's answers paid once.
bash "$here/batch_bench.sh"

echo
bash "$here/tree_bench.sh"

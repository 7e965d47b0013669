#!/usr/bin/env bash
# Wall time of clean builds of googletest (/usr/src/googletest, a real CMake
# project from Debian), with make -j8, in five modes: plain, under bear, with
# libzul_env preloaded for its fixed-value lists only, with tracing on, and
# with tracing and the header pass. Prints the median of five builds per mode
# and its ratio to the plain build; the modes take turns, so a change in the
# machine's load touches them alike.
#
#   BUILD=<build tree> zul_env/bench/build_bench.sh
#
# ZUL_BENCH_BUILDS (5) and ZUL_BENCH_JOBS (8) change the counts.
set -euo pipefail
build=$(cd "${BUILD:?set BUILD to the build tree}" && pwd)  # LD_PRELOAD needs an absolute path
here=$(cd "$(dirname "$0")" && pwd)
lib=$build/zul_env/libzul_env.so
schema=$here/../sql/zul_trace.sql
builds=${ZUL_BENCH_BUILDS:-5}
jobs=${ZUL_BENCH_JOBS:-8}
work=$(mktemp -d /tmp/zul_build_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

modes=(plain bear lists trace headers)
lists=(ZUL_WHITELIST=make ZUL_DIRLIST="ls find" ZUL_INOLIST="ar ranlib" ZUL_RANDOMLIST="cc1plus")
trace=(ZUL_TRACE_ENABLE=yes ZUL_TRACE_OUTPUT="$work/trace.db")

build_once() {  # mode folder: the wall time of one clean build in seconds
  local mode=$1 folder=$2 start end
  make -s -C "$folder" clean
  rm -f "$work/trace.db" "$work/trace.db-wal" "$work/trace.db-shm" "$folder/cc.json"
  sqlite3 "$work/trace.db" < "$schema" > /dev/null
  start=$(date +%s.%N)
  case $mode in
    plain) make -s -C "$folder" -j"$jobs" ;;
    bear) (cd "$folder" && bear --output cc.json -- make -s -j"$jobs") ;;
    lists) env "${lists[@]}" LD_PRELOAD="$lib" make -s -C "$folder" -j"$jobs" ;;
    trace) env "${trace[@]}" LD_PRELOAD="$lib" make -s -C "$folder" -j"$jobs" ;;
    headers) env "${trace[@]}" ZUL_TRACE_HDEPS=m LD_PRELOAD="$lib" make -s -C "$folder" -j"$jobs" ;;
  esac > /dev/null 2>&1
  end=$(date +%s.%N)
  # A library the build's processes cannot load would make a plain build.
  if [ "$mode" = trace ] || [ "$mode" = headers ]; then
    [ "$(sqlite3 "$work/trace.db" 'SELECT count(*) FROM target_file_table')" -gt 0 ] ||
      { echo "the $mode build left no trace" >&2; exit 1; }
  fi
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for mode in "${modes[@]}"; do
  cmake -S /usr/src/googletest -B "$work/$mode" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release > /dev/null
  make -s -C "$work/$mode" -j"$jobs" > /dev/null 2>&1  # warm the caches once
done
for ((i = 1; i <= builds; ++i)); do
  for mode in "${modes[@]}"; do
    build_once "$mode" "$work/$mode" >> "$work/$mode.times"
  done
done

printf 'googletest, %d clean builds per mode, make -j%d: median wall time\n' "$builds" "$jobs"
base=$(median < "$work/plain.times")
for mode in "${modes[@]}"; do
  m=$(median < "$work/$mode.times")
  awk -v l="$mode" -v t="$m" -v b="$base" 'BEGIN { printf "  %-8s %7.2f s  %5.2fx\n", l, t, t / b }'
done

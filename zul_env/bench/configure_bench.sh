#!/usr/bin/env bash
# Wall time of a configure-and-make build of a libtool-based tree: the
# libsframe folder of binutils-source (/usr/src/binutils), with its shipped
# configure (shared and static libraries), in three modes: plain, under bear,
# and with libzul_env preloaded and tracing on. configure and make are timed
# apart; prints the median of the runs per mode and its ratio to the plain
# build. The modes take turns, so a change in the machine's load touches
# them alike.
#
#   BUILD=<build tree> zul_env/bench/configure_bench.sh
#
# ZUL_BENCH_BUILDS (5) and ZUL_BENCH_JOBS (4) change the counts.
set -euo pipefail
build=$(cd "${BUILD:?set BUILD to the build tree}" && pwd)  # LD_PRELOAD needs an absolute path
here=$(cd "$(dirname "$0")" && pwd)
lib=$build/zul_env/libzul_env.so
schema=$here/../sql/zul_trace.sql
builds=${ZUL_BENCH_BUILDS:-5}
jobs=${ZUL_BENCH_JOBS:-4}
work=$(mktemp -d /tmp/zul_configure_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

tarball=$(ls /usr/src/binutils/binutils-*.tar.* | head -n 1)
top=$(basename "$tarball" | sed 's/\.tar\..*//')
members=(libsframe include libctf/swap.h config config.guess config.sub install-sh ltmain.sh missing compile
         depcomp ar-lib mkinstalldirs test-driver)
tar -xf "$tarball" -C "$work" "${members[@]/#/$top/}"
configure=("$work/$top/libsframe/configure" --enable-shared --disable-dependency-tracking)

modes=(plain bear trace)
run_mode() {  # mode command...: the command as the mode runs it
  local mode=$1
  shift
  case $mode in
    plain) "$@" ;;
    bear) bear --append --output "$work/cc.json" -- "$@" ;;
    trace) env ZUL_TRACE_ENABLE=yes ZUL_TRACE_OUTPUT="$work/trace.db" LD_PRELOAD="$lib" "$@" ;;
  esac
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { print b - a }'; }

build_once() {  # mode: appends the times of configure and make
  local mode=$1 folder=$work/build start middle end
  rm -rf "$folder" "$work/cc.json" "$work/trace.db" "$work/trace.db-wal" "$work/trace.db-shm"
  mkdir "$folder"
  sqlite3 "$work/trace.db" < "$schema" > /dev/null
  start=$(now)
  (cd "$folder" && run_mode "$mode" "${configure[@]}") > /dev/null 2>&1
  middle=$(now)
  (cd "$folder" && run_mode "$mode" make -j"$jobs") > /dev/null 2>&1
  end=$(now)
  # A library the build's processes cannot load would make a plain build.
  if [ "$mode" = trace ]; then
    [ "$(sqlite3 "$work/trace.db" 'SELECT count(*) FROM target_file_table')" -gt 0 ] ||
      { echo "the traced build left no trace" >&2; exit 1; }
  fi
  elapsed "$start" "$middle" >> "$work/$mode.configure"
  elapsed "$middle" "$end" >> "$work/$mode.make"
  elapsed "$start" "$end" >> "$work/$mode.total"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for ((i = 1; i <= builds; ++i)); do
  for mode in "${modes[@]}"; do
    build_once "$mode"
  done
done

printf '%s/libsframe, %d configure-and-make builds per mode, make -j%d: median wall time\n' "$top" "$builds" "$jobs"
printf '  %-6s %11s %7s %11s %7s %11s %7s\n' mode configure ratio make ratio total ratio
line="  %-6s %9.2f s %6.2fx %9.2f s %6.2fx %9.2f s %6.2fx\n"
for mode in "${modes[@]}"; do
  values=()
  for step in configure make total; do
    values+=("$(median < "$work/$mode.$step")" "$(median < "$work/plain.$step")")
  done
  awk -v l="$mode" -v c="${values[0]}" -v cb="${values[1]}" -v m="${values[2]}" -v mb="${values[3]}" \
      -v t="${values[4]}" -v tb="${values[5]}" -v f="$line" \
      'BEGIN { printf f, l, c, c / cb, m, m / mb, t, t / tb }'
done

#!/usr/bin/env bash
# Cost per call of clock_gettime, stat and read: without the library, with
# it preloaded for a program not in the lists, and for a listed program;
# libfaketime's clock_gettime beside it. Prints nanoseconds per call and the
# ratio to the bare call.
set -euo pipefail
build=${BUILD:?set BUILD to the build tree}
lib=$build/zul_env/libzul_env.so
timer=$build/zul_env/bench/zul_call_timer
faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1 || true)
n=${ZUL_BENCH_CALLS:-2000000}

best() {  # the fastest of three runs
  local b=""
  for _ in 1 2 3; do
    local t
    t=$("$@")
    if [ -z "$b" ] || awk -v a="$t" -v b="$b" 'BEGIN{exit !(a<b)}'; then b=$t; fi
  done
  echo "$b"
}

row() {
  local label=$1 base=$2 t=$3
  awk -v l="$label" -v t="$t" -v b="$base" 'BEGIN{printf "  %-34s %8.1f ns/call  %6.2fx\n", l, t, t/b}'
}

printf 'calls per run: %d\n' "$n"
for call in clock_gettime stat read; do
  calls=$n
  [ "$call" = read ] && calls=$((n / 4))
  [ "$call" = stat ] && calls=$((n / 4))
  case $call in
    clock_gettime) listed=(ZUL_CGTLIST=zul_call_timer) ;;
    stat) listed=(ZUL_INOLIST=zul_call_timer ZUL_FILE_TIME_LIST=zul_call_timer ZUL_UIDLIST=zul_call_timer) ;;
    read) listed=(ZUL_RANDOMLIST=zul_call_timer) ;;
  esac
  base=$(best "$timer" "$call" "$calls")
  echo "$call"
  row "bare" "$base" "$base"
  row "preloaded, program not listed" "$base" \
    "$(best env ZUL_CGTLIST=make ZUL_INOLIST=make ZUL_RANDOMLIST=make LD_PRELOAD="$lib" "$timer" "$call" "$calls")"
  row "preloaded, program listed" "$base" "$(best env "${listed[@]}" LD_PRELOAD="$lib" "$timer" "$call" "$calls")"
  if [ "$call" = clock_gettime ] && [ -n "$faketime_lib" ]; then
    row "libfaketime" "$base" \
      "$(best env FAKETIME="2022-02-28 10:42:14" LD_PRELOAD="$faketime_lib" "$timer" "$call" "$calls")"
  fi
done

# Whole builds: googletest plain, under bear and under the library.
bash "$(dirname "$0")/build_bench.sh"

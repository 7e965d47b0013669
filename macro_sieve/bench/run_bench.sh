#!/usr/bin/env bash
# macro_sieve over the .c files of libxcrypt's sources (libxcrypt-source,
# with the include folders and definitions of its build) beside a loop that
# runs "gcc -E" per file with the same folders and definitions: median
# milliseconds per file, and the driver's own peak memory after 100 and
# 1,000 entries (the files repeated), which must stay flat.
#
#   macro_sieve/bench/run_bench.sh [PREFIX]
#
# PREFIX holds an installed Workbay/ tree; default: the build tree given by
# BUILD (default build/bench) installed into a scratch prefix. The tree's
# relative paths come from SW_LAYOUT (default: BUILD's install_layout.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
src=/usr/src/libxcrypt/lib
gen=$top/divuvazov/conformance/xcrypt-include
runs=${RUNS:-3}
[ -d "$src" ] || { echo "$0: $src missing (Debian package libxcrypt-source)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -ge 1 ]; then
  prefix=$(cd "$1" && pwd)
else
  prefix=$work/prefix
  cmake --install "${BUILD:-$top/build/bench}" --prefix "$prefix" > /dev/null
fi
. "${SW_LAYOUT:-${BUILD:-$top/build/bench}/install_layout.sh}"
sieve=$prefix/$SW_TOOL_DIR/$SW_MACRO_SIEVE
installed=$prefix/$SW_DIVUVAZOV_DIR
[ -x "$sieve" ] && [ -d "$installed" ] || { echo "$0: no installed macro_sieve under $prefix" >&2; exit 1; }
mkdir -p "$work/ws/tools/bench" "$work/out"
ln -sfn "$installed" "$work/ws/tools/bench/$SW_DIVUVAZOV"

defs=(IN_LIBCRYPT PIC HAVE_CONFIG_H _GNU_SOURCE)
mapfile -t files < <(cd "$src" && ls -1 *.c | grep -v -e '^gen-' -e '^alg-yescrypt-platform.c$' | LC_ALL=C sort)
n_files=${#files[@]}

# A parameter file of COUNT entries, the files repeated in order.
params() {
  local count=$1 out=$2 i
  for ((i = 0; i < count; i++)); do
    f=${files[i % n_files]}
    jq -cn --arg key "$i:$f" --arg src "$src/$f" --arg g "$gen" --arg s "$src" --arg ws "$work/ws" \
       --arg out "$work/out" \
       '{($key): [$src, [$g, $s], ["IN_LIBCRYPT", "PIC", "HAVE_CONFIG_H", "_GNU_SOURCE"], $ws, "bench", $out]}'
  done | jq -s 'add // {}' > "$out"
}
params "$n_files" "$work/once.json"
params 100 "$work/p100.json"
params 1000 "$work/p1000.json"

codes=$("$sieve" "$work/once.json")
ok=$(grep -o '0;' <<< "$codes" | wc -l)
echo "macro_sieve over $n_files libxcrypt files: $ok gave 0"

gcc_loop=$work/gcc_loop.sh
{
  echo "#!/bin/sh"
  for f in "${files[@]}"; do
    echo "gcc -E -o /dev/null -I'$gen' -I'$src' -DIN_LIBCRYPT -DPIC -DHAVE_CONFIG_H -D_GNU_SOURCE '$src/$f' 2>/dev/null"
  done
  echo "exit 0"
} > "$gcc_loop"

median() {
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$work/hf.json" "$1" > /dev/null 2>&1
  jq '.results[0].median' "$work/hf.json"
}
ts=$(median "$sieve $work/once.json")
tg=$(median "sh $gcc_loop")

gcc -shared -fPIC -O2 -o "$work/probe.so" "$top/divuvazov/bench/peak_rss_probe.c"
own_kb() {
  rm -f "$work/own.txt"
  PEAK_RSS_PROBE_OUT=$work/own.txt LD_PRELOAD=$work/probe.so "$sieve" "$1" > /dev/null 2>&1 || true
  cat "$work/own.txt"
}
m100=$(own_kb "$work/p100.json")
m1000=$(own_kb "$work/p1000.json")

awk -v n="$n_files" -v s="$ts" -v g="$tg" -v m1="$m100" -v m2="$m1000" 'BEGIN {
  printf "per file (median of runs): macro_sieve %.1f ms, gcc -E %.1f ms, ratio %.2f\n", s * 1000 / n, g * 1000 / n, s / g
  printf "driver peak resident set: %d KiB after 100 entries, %d KiB after 1000 (ratio %.2f; aim: flat)\n", m1, m2, m2 / m1 }'

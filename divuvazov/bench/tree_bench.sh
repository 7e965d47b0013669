#!/usr/bin/env bash
# A real C tree through an installed macro_sieve beside "gcc -E" with the
# same include folders and definitions: the .c files of libxcrypt's sources
# (Debian's libxcrypt-source, with the generated headers of its build in
# divuvazov/conformance/xcrypt-include). Prints the total, one macro_sieve
# batch over every file beside a gcc -E loop over them (median wall time,
# hyperfine), and per file: the time macro_sieve's batch spends on the file
# (from the moment the entry before it reports to the moment it reports;
# the first file's share holds the process start and the host-compiler
# queries a batch pays once), median over the runs, beside the median time
# of gcc -E on that file; then the median over the files of both and of
# their ratio.
#
#   divuvazov/bench/tree_bench.sh [PREFIX]
#
# PREFIX holds an installed Workbay/ tree; default: the build tree given by
# BUILD (default build/bench) installed into a scratch prefix. RUNS sets the
# runs per measurement (default 3); VERBOSE=1 prints every file's line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
src=/usr/src/libxcrypt/lib
gen=$top/divuvazov/conformance/xcrypt-include
runs=${RUNS:-3}
[ -d "$src" ] || { echo "$0: $src missing (Debian package libxcrypt-source)" >&2; exit 1; }
. "$here/bench_lib.sh"
need_tools hyperfine jq gcc
make_work
find_prefix "${1:-}"
sieve=$prefix/Workbay/workbayplugins/tessel/cmd/bin/macro_sieve
installed=$prefix/Workbay/workbayplugins/tessel/divuvazov
[ -x "$sieve" ] && [ -d "$installed" ] || { echo "$0: no installed macro_sieve under $prefix" >&2; exit 1; }
mkdir -p "$work/ws/tools/bench" "$work/out"
ln -sfn "$installed" "$work/ws/tools/bench/divuvazov"

# As the tree's build compiles them: gen-*.c are build-time generators and
# alg-yescrypt-platform.c is included by alg-yescrypt-opt.c.
defs=(IN_LIBCRYPT PIC HAVE_CONFIG_H _GNU_SOURCE)
mapfile -t files < <(cd "$src" && ls -1 *.c | grep -v -e '^gen-' -e '^alg-yescrypt-platform.c$' | LC_ALL=C sort)
gcc_flags=(-I"$gen" -I"$src")
for d in "${defs[@]}"; do gcc_flags+=("-D$d"); done

# The parameter file of the given files, results in the scratch folder.
params() {
  local f
  for f in "$@"; do
    jq -cn --arg src "$src/$f" --arg g "$gen" --arg s "$src" --arg ws "$work/ws" --arg out "$work/out" \
       --argjson defs "$(printf '%s\n' "${defs[@]}" | jq -R . | jq -s .)" \
       '{($src): [$src, [$g, $s], $defs, $ws, "bench", $out]}'
  done | jq -s 'add // {}'
}
median() {
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$work/hf.json" "$1" > /dev/null 2>&1
  jq '.results[0].median' "$work/hf.json"
}

params "${files[@]}" > "$work/all.json"
codes=$("$sieve" "$work/all.json")
ok=$(grep -o '0;' <<< "$codes" | wc -l)
echo "macro_sieve over the ${#files[@]} .c files of $src: $ok gave 0"

# Seconds from the start (or the entry before) to each entry's report.
entry_times() {
  "$sieve" "$work/all.json" | {
    prev=$EPOCHREALTIME
    while IFS= read -r -d ';' _; do
      now=$EPOCHREALTIME
      awk -v a="$prev" -v b="$now" 'BEGIN { printf "%.6f\n", b - a }'
      prev=$now
    done
  }
}
for ((r = 0; r < runs; r++)); do entry_times > "$work/entries_$r.txt"; done
: > "$work/per_file.txt"
i=0
for f in "${files[@]}"; do
  i=$((i + 1))
  s=$(for ((r = 0; r < runs; r++)); do sed -n "${i}p" "$work/entries_$r.txt"; done | sort -g |
      awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf '#!/bin/sh\nexec gcc -E -o /dev/null' > "$work/gcc_one.sh"
  printf " '%s'" "${gcc_flags[@]}" "$src/$f" >> "$work/gcc_one.sh"
  echo >> "$work/gcc_one.sh"
  g=$(median "sh $work/gcc_one.sh")
  echo "$f $s $g" >> "$work/per_file.txt"
  [ -z "${VERBOSE:-}" ] || awk -v f="$f" -v s="$s" -v g="$g" \
    'BEGIN { printf "  %-32s %8.1fms %8.1fms %6.2f\n", f, s * 1000, g * 1000, s / g }'
done

{
  echo "#!/bin/sh"
  for f in "${files[@]}"; do
    printf 'gcc -E -o /dev/null'
    printf " '%s'" "${gcc_flags[@]}" "$src/$f"
    echo " 2>/dev/null"
  done
} > "$work/gcc_loop.sh"
ts=$(median "$sieve $work/all.json")
tg=$(median "sh $work/gcc_loop.sh")

# The median of a column (1-based) of per_file.txt, or of the ratio.
col_median() {
  awk -v c="$1" '{ print (c == "ratio") ? $2 / $3 : $c }' "$work/per_file.txt" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
awk -v s="$(col_median 2)" -v g="$(col_median 3)" -v r="$(col_median ratio)" -v ts="$ts" -v tg="$tg" \
    -v n="${#files[@]}" 'BEGIN {
  printf "per file (median over the files): macro_sieve %.1f ms, gcc -E %.1f ms, median ratio %.2f\n", s * 1000, g * 1000, r
  printf "total (one batch / one gcc -E loop over the %d files): macro_sieve %.1f ms, gcc -E %.1f ms, ratio %.2f\n", n, ts * 1000, tg * 1000, ts / tg
  print "aims: both ratios <= 1.0" }'

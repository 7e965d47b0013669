#!/usr/bin/env bash
# A batch of small sources through an installed macro_sieve, the way the
# tool runs a code base: one process for every file of the batch. Prints the
# batch's wall time, the time per file, the host-compiler commands the batch
# ran (counted by a "gcc" first on PATH that logs and hands on to the real
# one) and, beside it, a "gcc -E" loop over the same files.
#
#   divuvazov/bench/batch_bench.sh [PREFIX [BEFORE_PREFIX]]
#
# PREFIX holds an installed Workbay/ tree (default: BUILD, default
# build/bench, is installed into a scratch folder). With BEFORE_PREFIX, an
# install of another build, the same batch runs through it too, for a
# before/after figure. FILES sets the batch size (default 1000). The tree's
# relative paths come from SW_LAYOUT (default: BUILD's install_layout.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
files=${FILES:-1000}
. "$here/bench_lib.sh"
need_tools jq gcc
real_gcc=$(command -v gcc)

make_work
find_prefix "${1:-}"
before=${2:-}
. "${SW_LAYOUT:-${BUILD:-$top/build/bench}/install_layout.sh}"

# The sources: each a few library headers and a function of its own, with a
# condition on an architecture macro and a __has_ operator, as real files
# have.
mkdir -p "$work/src"
for i in $(seq 1 "$files"); do
  {
    printf '#include <stdio.h>\n#include <string.h>\n#include <stdlib.h>\n'
    printf '#if defined(__x86_64__) && __has_builtin(__builtin_expect)\n#define LIKELY(x) __builtin_expect(!!(x), 1)\n'
    printf '#else\n#define LIKELY(x) (x)\n#endif\n'
    printf 'int f_%d(const char *s) { return LIKELY(s != NULL) ? (int)strlen(s) + %d : 0; }\n' "$i" "$i"
  } > "$work/src/file_$i.c"
done

# The parameter file of one install: every source, results in a folder of
# that install's own.
params() {
  local install=$1 name=$2 workspace=$work/ws-$2
  mkdir -p "$workspace/tools/bench" "$workspace/results"
  ln -sfn "$install/$SW_DIVUVAZOV_DIR" "$workspace/tools/bench/$SW_DIVUVAZOV"
  for f in "$work"/src/*.c; do
    jq -n --arg src "$f" --arg ws "$workspace" --arg out "$workspace/results" \
      '{($src): [$src, [], [], $ws, "bench", $out]}'
  done | jq -s 'add' > "$work/params-$name.json"
  echo "$work/params-$name.json"
}

# The host compiler, counting its calls.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho x >> "%s/gcc-calls"\nexec "%s" "$@"\n' "$work" "$real_gcc" > "$work/bin/gcc"
chmod +x "$work/bin/gcc"

now() { date +%s.%N; }

# One batch: prints seconds, host commands, files that failed.
batch() {
  local install=$1 name=$2 param start end codes
  param=$(params "$install" "$name")
  : > "$work/gcc-calls"
  start=$(now)
  codes=$(PATH=$work/bin:$PATH "$install/$SW_TOOL_DIR/$SW_MACRO_SIEVE" "$param")
  end=$(now)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(wc -l < "$work/gcc-calls") $(grep -o -- '-1;' <<< "$codes" | wc -l)"
}

read -r after_s after_calls after_failed <<< "$(batch "$prefix" after)"
start=$(now)
for f in "$work"/src/*.c; do
  gcc -E -o /dev/null "$f"
done
gcc_s=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')

echo "batch of $files sources through macro_sieve, one process"
printf '%-26s %10s %12s %14s %8s\n' run "total s" "ms per file" "host commands" failed
row() {
  awk -v n="$1" -v s="$2" -v c="$3" -v f="$4" -v files="$files" \
      'BEGIN { printf "%-26s %10.2f %12.2f %14d %8d\n", n, s, s * 1000 / files, c, f }'
}
row "macro_sieve" "$after_s" "$after_calls" "$after_failed"
if [ -n "$before" ]; then
  read -r before_s before_calls before_failed <<< "$(batch "$before" before)"
  row "macro_sieve (before)" "$before_s" "$before_calls" "$before_failed"
  awk -v a="$after_s" -v b="$before_s" 'BEGIN { printf "after / before: %.2f\n", a / b }'
fi
row "gcc -E loop" "$gcc_s" "$files" 0
awk -v a="$after_s" -v g="$gcc_s" 'BEGIN { printf "macro_sieve / gcc -E loop: %.2f\n", a / g }'
echo "host commands: the host-compiler queries of the whole batch; kept for the process, they are paid once"

#!/usr/bin/env bash
# A short fuzz run of the makefile reader: fuzz_binary fuzz_dir work_dir [runs]
# The seed corpus is copied into the work folder (libFuzzer adds its finds
# there); the regression inputs are read as they are. A crash, a sanitizer
# report, a failure that is not one of the run's own, a hang (-timeout) or
# too much memory stops the run with the offending input in
# work_dir/artifacts/. Inputs stay below 2 KiB: a few lines of variables
# that each refer to the one before twice take time that doubles with each
# line, as in any make, and such an input is slow rather than stuck.
set -euo pipefail
fuzzer=$1
fuzz_dir=$2
work=$3
runs=${4:-${RECIPE_LOOM_FUZZ_RUNS:-6000}}

rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$fuzz_dir"/corpus/* "$work/corpus/"

# The reading nests as deep as the interpreter's nesting limit on the
# fuzzer's own thread.
ulimit -s unlimited
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
"$fuzzer" -runs="$runs" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -max_len=2048 -seed=1 \
  -dict="$fuzz_dir/recipe_loom.dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
  "$work/corpus" "$fuzz_dir/regress" >"$work/fuzz.log" 2>&1 || status=$?
grep -E '^(#[0-9]+ +(INITED|DONE)|Done [0-9]+ runs|stat::number_of_executed_units)' "$work/fuzz.log" || true
if [ "$status" -ne 0 ]; then
  tail -n 80 "$work/fuzz.log"
  echo "fuzz run failed ($status); inputs: $(ls "$work/artifacts")"
  exit 1
fi
echo "fuzz run: no fault"

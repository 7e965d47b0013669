#!/usr/bin/env bash
# A short libFuzzer run, shared by the components' fuzz tests:
#   run_libfuzzer.sh fuzz_binary fuzz_dir dictionary work_dir runs max_seconds max_len
# The seed corpus fuzz_dir/corpus is copied into the work folder (libFuzzer
# adds its finds there); the regression inputs fuzz_dir/regress are read as
# they are. A crash, a sanitizer report, a fault the target reports, a hang
# of 10 s on one input (-timeout) or too much memory stops the run with the
# offending input in work_dir/artifacts/.
set -euo pipefail
fuzzer=$1
fuzz_dir=$2
dictionary=$3
work=$4
runs=$5
max_seconds=$6
max_len=$7

rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$fuzz_dir"/corpus/* "$work/corpus/"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
"$fuzzer" -runs="$runs" -max_total_time="$max_seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -seed=1 \
  -dict="$dictionary" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
  "$work/corpus" "$fuzz_dir/regress" >"$work/fuzz.log" 2>&1 || status=$?
grep -E '^(#[0-9]+ +(INITED|DONE)|Done [0-9]+ runs|stat::number_of_executed_units)' "$work/fuzz.log" || true
if [ "$status" -ne 0 ]; then
  tail -n 80 "$work/fuzz.log"
  echo "fuzz run failed ($status); inputs: $(ls "$work/artifacts")"
  exit 1
fi
echo "fuzz run: no fault"

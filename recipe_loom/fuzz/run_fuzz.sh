#!/usr/bin/env bash
# A short fuzz run of the makefile reader and the dry run:
#   fuzz_binary fuzz_dir work_dir [runs]
# (the run itself: cmake/run_libfuzzer.sh). A failure that is not one of the
# run's own is a fault. Inputs stay below 2 KiB: a few lines of variables
# that each refer to the one before twice take time that doubles with each
# line, as in any make, and such an input is slow rather than stuck.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The reading nests as deep as the interpreter's nesting limit on the
# fuzzer's own thread.
ulimit -s unlimited
exec "$here/../../cmake/run_libfuzzer.sh" "$1" "$2" "$2/recipe_loom.dict" "$3" "${4:-${RECIPE_LOOM_FUZZ_RUNS:-6000}}" 20 2048

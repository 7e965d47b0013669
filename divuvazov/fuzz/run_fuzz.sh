#!/usr/bin/env bash
# A short fuzz run of divuvazov: fuzz_binary fuzz_dir work_dir [runs]
# (the run itself: cmake/run_libfuzzer.sh), at most DIVUVAZOV_FUZZ_SECONDS
# (default 25; CI keeps the default, a longer run sets more). A failed run without an ERROR
# line is a fault the target reports. Inputs stay below 4 KiB: deeply nested
# calls of a function-like macro take time that grows faster than their
# length, and a long input of that kind is slow rather than stuck.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../cmake/run_libfuzzer.sh" "$1" "$2" "$2/divuvazov.dict" "$3" "${4:-${DIVUVAZOV_FUZZ_RUNS:-15000}}" "${DIVUVAZOV_FUZZ_SECONDS:-25}" 4096

#!/usr/bin/env bash
# The full forms of the real-build comparisons, which CI runs only in short
# form: the whole googletest tree with its own tests, optimised, built under
# bear and traced three times, the zlib and libiberty folders of
# binutils-source configured and built inside strace (every compiler start
# with its row, configure's rows without files, the library's own helper
# starts counted), and its libsframe folder with configure's own compiles in
# the parent check, all with make -j8.
#
#   BUILD=<build tree> zul_env/tests/real_build/full_forms.sh [WORK]
#
# WORK (default /tmp/zul_real_builds) is emptied and holds the builds and
# their trace databases afterwards. ZUL_REAL_BUILD_JOBS (8) changes the make
# -j count.
set -euo pipefail
build=$(cd "${BUILD:?set BUILD to the build tree}" && pwd)  # LD_PRELOAD needs an absolute path
here=$(cd "$(dirname "$0")" && pwd)
work=${1:-/tmp/zul_real_builds}
jobs=${ZUL_REAL_BUILD_JOBS:-8}
common=(--library "$build/zul_env/libzul_env.so" --schema "$here/../../sql/zul_trace.sql")

status=0
python3 "$here/gtest_vs_bear.py" --full --jobs "$jobs" "${common[@]}" --work "$work/googletest" || status=1
python3 "$here/autotools_build.py" --full --jobs "$jobs" "${common[@]}" --work "$work/zlib" || status=1
python3 "$here/autotools_build.py" --full --folder libiberty --jobs "$jobs" "${common[@]}" --work "$work/libiberty" ||
  status=1
python3 "$here/libtool_build.py" --full --jobs "$jobs" "${common[@]}" --work "$work/libsframe" || status=1
exit $status

#!/usr/bin/env bash
# Runs the whole conformance corpus (every case of every group):
#   run_all.sh BUILD_DIR [JOBS]
# BUILD_DIR is a build folder with divuvazov_conformance and zadozadavaza.so.
set -uo pipefail
build=$(cd "$1" && pwd) jobs=${2:-2}
here=$(cd "$(dirname "$0")" && pwd)
runner=$build/divuvazov/conformance/divuvazov_conformance
library=$build/divuvazov/zadozadavaza.so
status=0
for group in usr-include-c usr-include-cxx libstdcxx boost-pp boost xcrypt fixtures; do
  echo "== $group"
  "$here/run_group.sh" "$group" 1 "$runner" "$library" "$build/conformance-all/$group" --jobs "$jobs" || status=1
done
exit $status

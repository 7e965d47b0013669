#!/usr/bin/env bash
# Runs macro_sieve over the bundled example project with an installed tree
# and shows, per file, the architecture-dependent blocks and the architecture
# macros used.
#
#   example/run_example.sh PREFIX
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(cd "$1" && pwd)
param=$(bash "$here/make_params.sh" "$prefix")
results=$prefix/example_workspace/results

echo "Parameter file: $param"
if ! codes=$("$prefix/Workbay/workbayplugins/tessel/cmd/bin/macro_sieve" "$param"); then
  echo "macro_sieve failed: $codes" >&2
  exit 1
fi
echo "Result codes: $codes"
bash "$here/show_results.sh" "$results" "$here/project"
case "$codes" in
  *-1\;*) echo "Some files failed; see $prefix/Workbay/logs/tessel/module_log/divuvazov.log" >&2; exit 1 ;;
esac

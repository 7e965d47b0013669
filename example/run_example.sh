#!/usr/bin/env bash
# The main job on the bundled example project with an installed tree:
# recipe_loom walks the project's Makefile as a dry run and writes the JSON
# of its targets and compile commands; the macro_sieve parameter file is
# built from those commands (their include folders, and the macros their
# flags and forced includes define); macro_sieve preprocesses every source
# they name; and each
# file's architecture-dependent blocks and architecture macros are shown.
#
#   example/run_example.sh PREFIX
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
. "$here/layout.sh"
prefix=$(cd "$1" && pwd)
workspace=$prefix/example_workspace
json=$workspace/json
logs=$workspace/logs
results=$workspace/results
bin=$prefix/$SW_BIN_DIR

rm -rf "$json" "$results"
mkdir -p "$json" "$logs/module_log"
echo "recipe_loom -n --dump-json over $here/project/Makefile"
outcome=$("$bin/recipe_loom" -n --dump-json --dump-json-dir "$json" --source-dir "$here/project" \
            --log-dir "$logs" -C "$here/project") || {
  echo "recipe_loom failed: $outcome (log: $logs/module_log/makefile.log)" >&2
  exit 1
}
echo "$outcome"
find "$json" -name '*.output.json' | sort | sed 's/^/  JSON: /'

param=$(bash "$here/make_params.sh" "$prefix" "$json")
echo "Parameter file: $param (what it cannot carry: ${param%.json}.log)"
if ! codes=$("$bin/macro_sieve" "$param"); then
  echo "macro_sieve failed: $codes" >&2
  exit 1
fi
echo "Result codes: $codes"
bash "$here/show_results.sh" "$results" "$here/project"
case "$codes" in
  *-1\;*) echo "Some files failed; see $prefix/$SW_ROOT/logs/tessel/module_log/divuvazov.log" >&2; exit 1 ;;
esac

#!/usr/bin/env bash
# The example's scripts around the driver: recipe_loom writes the JSON of
# the project's Makefile, make_params.sh turns its compile commands into a
# parameter file that the installed driver runs through (divuvazov played
# by the spy), show_results.sh prints the blocks and macros of a result
# file in words, and run_example.sh does all of it in one command.
#   example_test.sh DRIVER LIBLOG SPY COMMON_CFG EXAMPLE_DIR FIXTURES RECIPE_LOOM LAYOUT
# LAYOUT is the build's install_layout.sh, which the example's scripts read too.
set -euo pipefail
driver=$1 liblog=$2 spy=$3 common_cfg=$4 example=$5 fixtures=$6 recipe_loom=$7
export SW_LAYOUT=$8
. "$SW_LAYOUT"

prefix=$(mktemp -d /tmp/ms_example.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
tool=$prefix/$SW_TOOL_DIR
install -D -m 755 "$driver" "$tool/$SW_MACRO_SIEVE"
install -D -m 755 "$recipe_loom" "$tool/$SW_RECIPE_LOOM"
install -D -m 644 "$liblog" "$prefix/$SW_LOG_LIB"
install -D -m 644 "$common_cfg" "$prefix/$SW_RUNTIME_LOG_DIR/common_cfg.json"
install -D -m 644 "$spy" "$tool/$SW_DIVUVAZOV_LIB"
mkdir -p "$(dirname "$tool/$SW_DIVUVAZOV_LOG_CFG")"
cat > "$tool/$SW_DIVUVAZOV_LOG_CFG" <<CFG
{"logPath": "/tmp", "logFile": "divuvazov.log", "logLevel": "INFO", "logSize": 1048576,
 "backupCount": 2, "autoReload": false, "logHeaderFormat": "%time%level"}
CFG

json=$prefix/json
mkdir -p "$json" "$prefix/logs/module_log"
outcome=$("$tool/$SW_RECIPE_LOOM" -n --dump-json --dump-json-dir "$json" --source-dir "$example/project" \
            --log-dir "$prefix/logs" -C "$example/project")
[ "$outcome" = "The makefile is parsed successfully." ] || { echo "recipe_loom printed '$outcome'"; exit 1; }
# A dry run: nothing of the project was built.
[ -z "$(find "$example/project" -name '*.o' -o -name example -type f)" ] || { echo "the dry run built files"; exit 1; }
param=$(bash "$example/make_params.sh" "$prefix" "$json")
export DIVUVAZOV_SPY_LOG=$prefix/calls
out=$("$tool/$SW_MACRO_SIEVE" "$param")
[ "$out" = "0;0;0;0;" ] || { echo "driver printed '$out'"; exit 1; }

# One entry per source, in the parameter file's order, with the project's folders.
sources=$(grep '^SetSrcFileName' "$prefix/calls" | sed 's/.* //' | sed "s|^$example/project/||" | tr '\n' ' ')
[ "$sources" = "src/core/cycles.c src/core/vec_add.c src/main.cpp src/util/checksum.cpp " ] ||
  { echo "sources: $sources"; exit 1; }
grep -q "^SetProjIncludePaths .* 2 \[$example/project/include|$example/project/include/cpu\]" "$prefix/calls"
# The line's -D, and what its -O2 predefines.
grep -q "^SetPreDefineMacros .* 2 \[EXAMPLE_VERSION=2|__OPTIMIZE__=1\]" "$prefix/calls"
# -O2 also removes a predefined macro, which the parameter file cannot say.
grep -q "src/main.cpp: the flags remove __NO_INLINE__ " "$prefix/example_workspace/divuvazov_arguments.log"
grep -q "^SetOutputPath .* $prefix/example_workspace/results/src/util$" "$prefix/calls"
grep -q "^CreateDivuvazovSubject .* $prefix/example_workspace/tools/example/$SW_DIVUVAZOV_LOG_CFG$" \
  "$prefix/calls"
# Start-up pointed the installed configuration at the module log folder.
grep -q "\"logPath\": \"$prefix/$SW_ROOT/logs/tessel/module_log\"" "$tool/$SW_DIVUVAZOV_LOG_CFG"

shown=$(bash "$example/show_results.sh" "$fixtures/results")
expected='== src/vec_add.json
  block /p/src/vec_add.c:6-16 #if/#elif for x86,arm
  macro __SSE2__ at /p/src/vec_add.c:6 for x86'
[ "$shown" = "$expected" ] || { echo "show_results printed:"; echo "$shown"; exit 1; }
# The whole job in one command.
shown=$(bash "$example/run_example.sh" "$prefix")
echo "$shown" | grep -qx "Result codes: 0;0;0;0;" || { echo "$shown"; exit 1; }
for result in src/core/cycles.json src/core/vec_add.json src/main.json src/util/checksum.json; do
  echo "$shown" | grep -qx "== $result" || { echo "no $result in:"; echo "$shown"; exit 1; }
done
echo "example scripts: ok"

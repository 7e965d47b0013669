#!/usr/bin/env bash
# The example's scripts around the driver: run_example.sh (analyse.py on the
# bundled project) has recipe_loom write the JSON of the project's Makefile,
# turns its compile commands into a parameter file and runs the installed
# driver through it (divuvazov played by the spy); show_results.sh prints
# the blocks and macros of a result file in words.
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

# The whole job in one command: the dry run of the project's Makefile, the
# parameter file, the installed driver over it (divuvazov played by the spy).
export DIVUVAZOV_SPY_LOG=$prefix/calls
shown=$(bash "$example/run_example.sh" "$prefix")
work=$prefix/example_workspace
echo "$shown" | grep -qx "      The makefile is parsed successfully. (.*)" || { echo "$shown"; exit 1; }
# A dry run: nothing of the project was built.
[ -z "$(find "$example/project" -name '*.o' -o -name example -type f)" ] || { echo "the dry run built files"; exit 1; }
echo "$shown" | grep -qx "      4 of 4 done, 0 failed (.*); result codes 0;0;0;0;" || { echo "$shown"; exit 1; }

# One entry per source, in the parameter file's order, with the project's folders.
sources=$(grep '^SetSrcFileName' "$prefix/calls" | sed 's/.* //' | sed "s|^$example/project/||" | tr '\n' ' ')
[ "$sources" = "src/core/cycles.c src/core/vec_add.c src/main.cpp src/util/checksum.cpp " ] ||
  { echo "sources: $sources"; exit 1; }
grep -q "^SetProjIncludePaths .* 2 \[$example/project/include|$example/project/include/cpu\]" "$prefix/calls"
# The line's -D, and what its -O2 predefines.
grep -q "^SetPreDefineMacros .* 2 \[EXAMPLE_VERSION=2|__OPTIMIZE__=1\]" "$prefix/calls"
# -O2 also removes a predefined macro, which the parameter file cannot say.
grep -q "src/main.cpp: the flags remove __NO_INLINE__ " "$work/divuvazov_arguments.log"
grep -q "^SetOutputPath .* $work/results/src/util$" "$prefix/calls"
grep -q "^CreateDivuvazovSubject .* $work/tools/scan/$SW_DIVUVAZOV_LOG_CFG$" "$prefix/calls"
# Start-up pointed the installed configuration at the module log folder.
grep -q "\"logPath\": \"$prefix/$SW_ROOT/logs/tessel/module_log\"" "$tool/$SW_DIVUVAZOV_LOG_CFG"

shown=$(bash "$example/show_results.sh" "$fixtures/results")
expected='== src/vec_add.json
  block /p/src/vec_add.c:6-16 #if/#elif for x86,arm
  macro __SSE2__ at /p/src/vec_add.c:6 for x86'
[ "$shown" = "$expected" ] || { echo "show_results printed:"; echo "$shown"; exit 1; }
# Every result's detail, in words, beside the summary.
for result in src/core/cycles.json src/core/vec_add.json src/main.json src/util/checksum.json; do
  grep -qx "== $result" "$work/results.txt" || { echo "no $result in:"; cat "$work/results.txt"; exit 1; }
done
# A second run clears what the first one wrote; a work folder of someone
# else's is refused and left as it was.
touch "$work/results/stale.json"
bash "$example/run_example.sh" "$prefix" > /dev/null
[ ! -e "$work/results/stale.json" ] && [ -f "$work/results/src/main.json" ] || { echo "the second run's results"; exit 1; }
mkdir "$prefix/theirs" && echo keep > "$prefix/theirs/file"
if python3 "$example/analyse.py" --prefix "$prefix" --work "$prefix/theirs" "$example/project" "$example/project" \
     2> "$prefix/refused"; then
  echo "a work folder of its own files was taken"; exit 1
fi
grep -q "holds files of its own" "$prefix/refused" && [ "$(cat "$prefix/theirs/file")" = keep ] &&
  [ "$(ls "$prefix/theirs")" = file ] || { echo "the refused work folder changed"; exit 1; }
echo "example scripts: ok"

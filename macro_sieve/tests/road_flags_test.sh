#!/usr/bin/env bash
# The road carries each compile line's forced includes and the flags that
# change the predefined macros: recipe_loom walks the fixture's Makefile as
# a dry run, params_from_json.py writes the parameter file and its log,
# macro_sieve runs the installed preprocessor over every entry, and each
# ".i" is compared with gcc -E -P given the compile line itself.
#
#   road_flags_test.sh BUILD_DIR EXAMPLE_DIR FIXTURE_DIR
set -euo pipefail
build=$1 example=$2 fixture=$3
export SW_LAYOUT=$build/install_layout.sh
. "$SW_LAYOUT"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
cmake --install "$build" --prefix "$stage" >/dev/null
cp -r "$fixture/project" "$work/project"
project=$work/project
workspace=$work/workspace
mkdir -p "$work/json" "$work/logs/module_log" "$workspace/tools/road"
ln -sfn "$stage/$SW_DIVUVAZOV_DIR" "$workspace/tools/road/$SW_DIVUVAZOV"

fail() { echo "$*"; exit 1; }

outcome=$("$stage/$SW_BIN_DIR/recipe_loom" -n --dump-json --dump-json-dir "$work/json" --source-dir "$project" \
            --log-dir "$work/logs" -C "$project")
[ "$outcome" = "The makefile is parsed successfully." ] || fail "recipe_loom printed '$outcome'"
param=$(python3 "$example/params_from_json.py" "$work/json" "$workspace" road "$work/results" \
          "$work/divuvazov_arguments.json" "$project")
log=$work/divuvazov_arguments.log

# Three entries: a.c of each compile line (the second one's results apart)
# and the assembler source of the compile-and-link line.
entries=$(jq -r 'keys_unsorted[]' "$param" | sed "s|$project/||g")
[ "$entries" = "$(printf 'src/a.c\nsrc/a.c (2)\nsrc/b.S')" ] || fail "entries: $entries"
definitions() { jq -r --arg key "$project/$1" '.[$key][2][]' "$param"; }
has() { grep -qxF -- "$2" <<<"$(definitions "$1")" || fail "$1 lacks the definition $2"; }
lacks() { ! grep -q -- "$2" <<<"$(definitions "$1")" || fail "$1 has a definition $2"; }
has src/a.c 'FORCED_MAX(a,b)=((a) > (b) ? (a) : (b))'
has src/a.c 'FORCED_EMPTY='
has src/a.c '__OPTIMIZE__=1'
has src/a.c '__STDC_VERSION__=201112L'
has src/a.c 'STAMP=`echo 5`'   # the line's own -D, run as the shell of the build would
lacks src/a.c QUOTED
has 'src/a.c (2)' 'EXTRA=7'
has 'src/a.c (2)' 'FORCED_LEVEL=3'
lacks 'src/a.c (2)' __OPTIMIZE__
has src/b.S '__ASSEMBLER__=1'
[ "$(jq -r --arg key "$project/src/a.c (2)" '.[$key][5]' "$param")" = "$work/results/src/a.c.2" ] ||
  fail "the second compile's results do not go apart"
[ "$(jq -r --arg key "$project/src/a.c" '.[$key][1][0]' "$param")" = "$project/include" ] ||
  fail "the include folder is not taken against the command's folder"

# What the format cannot say is in the log beside the source.
logged() { grep -F -- "$project/$1: " "$log" | grep -qF -- "$2" || fail "the log lacks '$2' for $1"; }
logged src/a.c 'the flags remove __NO_INLINE__ __PIC__ __PIE__ __pic__ __pie__ '
logged src/a.c 'back-quote that divuvazov would run: QUOTED'
logged 'src/a.c (2)' 'the flags remove __GCC_ASM_FLAG_OUTPUTS__ '
logged src/b.S '__STDC_VERSION__'

codes=$(cd "$project" && "$stage/$SW_BIN_DIR/macro_sieve" "$param")
[ "$codes" = "0;0;0;" ] || fail "macro_sieve printed '$codes'"
[ ! -e "$project/quoted-ran" ] && [ ! -e "$project/src/quoted-ran" ] || fail "a header's back-quote ran"

# Each .i beside gcc -E -P of its compile line, run by the shell as the
# build runs it; white space and line markers left out.
squeeze() { grep -v '^# [0-9]' "$1" | tr -d ' \t\n'; }
compare() {
  local ours=$1 folder=$2 line=$3
  (cd "$folder" && bash -c "$line -E -P -o '$work/gcc.i'")
  [ "$(squeeze "$ours")" = "$(squeeze "$work/gcc.i")" ] || {
    echo "$ours differs from gcc -E -P:"; cat "$ours"; echo "gcc:"; cat "$work/gcc.i"; exit 1; }
}
compare "$work/results/src/a.i" "$project" \
  'gcc -Iinclude -include force.h -include quoted.h -DSTAMP=`echo 5` -O2 -std=gnu11 -fno-PIE src/a.c'
compare "$work/results/src/a.c.2/a.i" "$project/src" \
  'cc -DEXTRA=7 -imacros ../include/force.h -U__GCC_ASM_FLAG_OUTPUTS__ a.c'
compare "$work/results/src/b.i" "$project/src" \
  'cc -DEXTRA=7 -imacros ../include/force.h -U__GCC_ASM_FLAG_OUTPUTS__ b.S'
echo "the road carries the compile lines' flags"

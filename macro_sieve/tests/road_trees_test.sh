#!/usr/bin/env bash
# The main job's one command (scripts/analyse.sh) on two trees beside the
# bundled example, with the build installed into a staging prefix, each
# summary checked against the JSON it sums up (road_summary_check.sh):
#   - binutils' zlib folder, configured out of its source folder as the
#     real-tree comparison lays it out: automake names each source through
#     a `test -f` of the build folder, and every source is analysed;
#   - a CMake build tree of 26 sources in three targets, the program linked
#     to a library: -k is added, the dry run goes on past the link that
#     fails and the program's sources are analysed too; one source includes
#     a missing header and fails with its log line; macro_sieve's progress
#     is shown; the results of two sources of one stem, and of a source
#     outside the project, each go to a folder of their own.
#
#   road_trees_test.sh BUILD_DIR TOP_DIR
set -euo pipefail
build=$1 top=$2
export SW_LAYOUT=$build/install_layout.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
cmake --install "$build" --prefix "$stage" >/dev/null
check=$top/macro_sieve/tests/road_summary_check.sh
fail() { echo "$*"; exit 1; }
analyse() {  # OUTPUT WORK PROJECT MAKE_FOLDER [MAKE_ARGUMENT ...]
  local output=$1 status=0
  shift
  bash "$top/scripts/analyse.sh" --prefix "$stage" --work "$@" > "$output" || status=$?
  echo "$status"
}

# zlib, configured in zlib-build beside binutils' sources.
mkdir "$work/zlib"
(cd "$top/recipe_loom/tests/real_tree" &&
  python3 -c 'import sys, compare_trees; compare_trees.binutils_tree(sys.argv[1], "zlib")' "$work/zlib")
status=$(analyse "$work/zlib.txt" "$work/zlib-work" "$work/zlib" "$work/zlib/zlib-build")
[ "$status" = 0 ] || { cat "$work/zlib.txt"; fail "the road on zlib ended with $status"; }
bash "$check" "$work/zlib.txt" "$work/zlib-work" "$work/zlib"
# Every source that make -n compiles, as automake names it.
sources=$(make -n -C "$work/zlib/zlib-build" | grep -o "echo '[^']*'\`[A-Za-z0-9_]*\.c" | sort -u | wc -l)
[ "$sources" -ge 10 ] || fail "make -n compiles only $sources sources in zlib's folder"
grep -q "^      $sources compile lines name $sources sources: $sources entries " "$work/zlib.txt" ||
  { cat "$work/zlib.txt"; fail "not every one of zlib's $sources sources went to macro_sieve"; }
grep -q "^  Sources: $sources analysed, 0 failed (of $sources)$" "$work/zlib.txt" || fail "zlib's sources"

# A CMake tree, built in a folder beside the project's: lib/ (a library of
# 20 sources, one of them including a missing header, and one source that
# configure writes into the build folder, outside the project), app/ (a
# program linked to it, with a C and an assembler source of one stem) and
# tool/ (a library that comes after the program).
project=$work/cmake/src
mkdir -p "$project/lib" "$project/app" "$project/tool"
cat > "$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.13)
project(road C ASM)
file(GLOB parts lib/*.c)
configure_file(lib/gen.c.in ${CMAKE_BINARY_DIR}/gen.c)
add_library(parts STATIC ${parts} ${CMAKE_BINARY_DIR}/gen.c)
add_executable(app app/main.c app/simd.c app/simd.S)
target_link_libraries(app parts)
add_library(tool STATIC tool/tool.c tool/more.c)
CMAKE
for n in $(seq -w 1 20); do echo "int part_$n(void) { return $n; }" > "$project/lib/part_$n.c"; done
printf '#include "missing.h"\nint part_01(void) { return 0; }\n' > "$project/lib/part_01.c"
printf '#ifdef __x86_64__\nint generated(void) { return 1; }\n#endif\n' > "$project/lib/gen.c.in"
printf '#ifdef __x86_64__\nint simd(void) { return 1; }\n#else\nint simd(void) { return 0; }\n#endif\n' \
  > "$project/app/simd.c"
printf '#ifdef __aarch64__\n.globl simd_asm\n#endif\n' > "$project/app/simd.S"
echo 'int simd(void); int main(void) { return simd(); }' > "$project/app/main.c"
printf '#if defined(__aarch64__)\nint tool(void) { return 2; }\n#endif\n' > "$project/tool/tool.c"
echo 'int more(void) { return 3; }' > "$project/tool/more.c"
cmake -S "$project" -B "$work/cmake/build" -G "Unix Makefiles" > /dev/null

status=$(analyse "$work/cmake.txt" "$work/cmake-work" "$project" "$work/cmake/build")
output=$(cat "$work/cmake.txt")
[ "$status" = 1 ] || { echo "$output"; fail "the road on the CMake tree ended with $status, not 1"; }
grep -q "^      CMake build tree: -k added" <<<"$output" || { echo "$output"; fail "no -k for the CMake tree"; }
grep -q "^        Update failed CMakeFiles/app.dir/build$" <<<"$output" || { echo "$output"; fail "no failed update"; }
grep -q "^  The dry run ended with a failure (.*): it went on past" <<<"$output" || fail "the dry run's failure"
grep -q "^      26 compile lines name 26 sources: 26 entries " <<<"$output" || { echo "$output"; fail "entries"; }
# Progress lines at each tenth while macro_sieve runs, then its end.
[ "$(grep -c '^      [0-9]* of 26 done, [01] failed' <<<"$output")" -ge 5 ] || { echo "$output"; fail "no progress"; }
grep -q "^  Sources: 25 analysed, 1 failed (of 26)$" <<<"$output" || { echo "$output"; fail "sources"; }
grep -A1 -x "    failed lib/part_01.c:" <<<"$output" |
  grep -qx "      Not found a #include file: missing.h (In file included from $project/lib/part_01.c:1)" ||
  { echo "$output"; fail "the failure's log line"; }
bash "$check" "$work/cmake.txt" "$work/cmake-work" "$project"
# The program's sources (past the failed link) and the library after it.
grep -qx "  app/simd.c" <<<"$output" && grep -qx "  app/simd.S" <<<"$output" && grep -qx "  tool/tool.c" <<<"$output" ||
  { echo "$output"; fail "the sources past the failed link"; }
# Each source's results apart: the two of one stem, and the generated one
# below the results folder, counted outside the project.
results=$work/cmake-work/results
[ -f "$results/app/simd.json" ] && [ "$(ls "$results"/app/simd.[cS]/simd.json | wc -l)" = 1 ] ||
  fail "the results of one stem"
[ -f "$results/outside-the-project/$work/cmake/build/gen.json" ] || fail "the generated source's results"
grep -q "^  Outside it: 1 block in 1 file and 1 macro use," <<<"$output" || fail "the generated source's block is not counted outside"

# Wrong input: a clear error, status 2, nothing made.
status=$(analyse "$work/bad.txt" "$work/bad-work" "$work/no-such-project" "$project/build" 2> "$work/bad.err")
[ "$status" = 2 ] && grep -q "is not a folder" "$work/bad.err" && [ ! -e "$work/bad-work" ] ||
  fail "a missing project folder: status $status, $(cat "$work/bad.err")"
echo "the road on zlib and a CMake tree: ok"

#!/usr/bin/env bash
# The whole road with the real libraries: the build is installed into a
# staging prefix, macro_sieve runs over the example project through the
# installed zadozadavaza.so and liblog.so, the project's blocks and
# architecture macros in the ".json" results are compared with the expected
# list, and the summary the road prints with the results.
#
#   real_road_test.sh BUILD_DIR EXAMPLE_DIR EXPECTED_FILE
set -euo pipefail
build=$1
example=$2
expected=$3

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null

SW_LAYOUT=$build/install_layout.sh bash "$example/run_example.sh" "$stage" > "$stage/output.txt" || {
  echo "the road failed:"; cat "$stage/output.txt"; exit 1; }
grep -qx '      4 of 4 done, 0 failed (.*); result codes 0;0;0;0;' "$stage/output.txt" || {
  echo "unexpected result codes:"; cat "$stage/output.txt"; exit 1; }
# The summary beside the JSON it sums up.
bash "$(dirname "$0")/road_summary_check.sh" "$stage/output.txt" "$stage/example_workspace" "$example/project"

project=$(cd "$example/project" && pwd)/
actual=$(cd "$stage/example_workspace/results" && find . -name '*.json' | sort | while read -r f; do
  jq -r --arg p "$project" --arg f "${f#./}" '
    (.blockListInFile[] | select(.fileName | startswith($p)) | .blockList[] |
      "\($f) block \(.fileName | ltrimstr($p)) \(.startLine) elif=\(.elifLine // [] | map(tostring) | join(",")) else=\(.elseLine // "-") end=\(.endLine) type=\(.blockType) arch=\(.archType | map(tostring) | join(","))"),
    (.usedMacroList[] | select(.fileName | startswith($p)) |
      "\($f) macro \(.macroName) \(.fileName | ltrimstr($p)):\(.macroLine) arch=\(.archType | map(tostring) | join(","))")
  ' "$f"
done)
if ! diff -u "$expected" <(echo "$actual"); then
  echo "the example's results differ from $expected"
  exit 1
fi
echo "the example's results are as expected"

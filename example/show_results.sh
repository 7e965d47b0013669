#!/usr/bin/env bash
# Shows, per preprocessed file, the architecture-dependent blocks and the
# architecture macros used, read from divuvazov's ".json" results.
#
#   example/show_results.sh RESULTS_FOLDER [PROJECT_FOLDER]
#
# With a project folder, blocks of headers outside it (the system's own) are
# counted instead of listed.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 RESULTS_FOLDER [PROJECT_FOLDER]" >&2
  exit 2
fi
project=${2:-/}
case "$project" in */) ;; *) project=$project/ ;; esac
arch='map({"1": "x86", "2": "arm", "4": "other"}[tostring]) | join(",")'
shape='{"0": "#if", "1": "#if/#else", "2": "#if/#elif", "3": "#if/#elif/#else"}[tostring] // "shape \(.)"'
find "$1" -type f -name '*.json' -print0 | sort -z | while IFS= read -r -d '' result; do
  echo "== ${result#"$1"/}"
  jq -r --arg project "$project" "
    ([.blockListInFile[] | select(.fileName | startswith(\$project) | not) | .blockList[]] | length |
      select(. > 0) | \"  (\(.) blocks in headers outside the project)\"),
    (.blockListInFile[] | select(.fileName | startswith(\$project)) | .fileName as \$f | .blockList[] |
      \"  block \(\$f):\(.startLine)-\(.endLine) \(.blockType | $shape) for \(.archType | $arch)\"),
    (.usedMacroList[] | \"  macro \(.macroName) at \(.fileName):\(.macroLine) for \(.archType | $arch)\")
  " "$result"
done

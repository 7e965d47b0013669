#!/usr/bin/env bash
# Shows, per preprocessed file, the architecture-dependent blocks and the
# architecture macros used, read from divuvazov's ".json" results.
#
#   example/show_results.sh RESULTS_FOLDER
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 RESULTS_FOLDER" >&2
  exit 2
fi
arch='map({"1": "x86", "2": "arm", "4": "other"}[tostring]) | join(",")'
find "$1" -type f -name '*.json' -print0 | sort -z | while IFS= read -r -d '' result; do
  echo "== ${result#"$1"/}"
  jq -r "
    (.blockListInFile[] | .fileName as \$f | .blockList[] |
      \"  block \(\$f):\(.startLine)-\(.endLine) type \(.blockType) arch \(.archType | $arch)\"),
    (.usedMacroList[] | \"  macro \(.macroName) at \(.fileName):\(.macroLine) arch \(.archType | $arch)\")
  " "$result"
done

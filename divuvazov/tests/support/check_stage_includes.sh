#!/usr/bin/env bash
# Checks that the engine's stages depend downwards only: no source under
# SRC_DIR (default: the engine's src/) includes a header of a stage that
# comes later in the order below. Each offending include is printed as
# "FILE:LINE: "HEADER" ..." and the check fails; a folder under SRC_DIR that
# is not in the order fails too, so that the order is kept complete.
#
#   check_stage_includes.sh [SRC_DIR]
#
# Stages of one rank (the directives and the include search) may include
# each other. Includes of other roots (log/, the public divuvazov/ header)
# and of the same folder are not stages and are passed over.
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/../../src" && pwd)}
declare -A rank=([base]=0 [input]=1 [lex]=2 [macro]=3 [expr]=4 [directives]=5 [search]=5 [host]=6 [record]=7 [api]=8)

bad=0
checked=0
for dir in "$src"/*/; do
  stage=$(basename "$dir")
  if [ -z "${rank[$stage]+set}" ]; then
    echo "$src/$stage: a folder that is not in the stage order of $0"
    bad=1
    continue
  fi
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    lineNo=0
    while IFS= read -r line; do
      lineNo=$((lineNo + 1))
      [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z]+)/([^\"]*)\" ]] || continue
      target=${BASH_REMATCH[1]}
      [ -n "${rank[$target]+set}" ] || continue
      if [ "${rank[$target]}" -gt "${rank[$stage]}" ]; then
        echo "${file#"$src"/}:$lineNo: \"$target/${BASH_REMATCH[2]}\": the $stage stage includes a header of the later $target stage"
        bad=1
      fi
    done < "$file"
  done < <(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
done
if [ "$checked" -eq 0 ]; then
  echo "$src: no sources found"
  exit 1
fi
if [ "$bad" -ne 0 ]; then
  exit 1
fi
echo "$checked sources: every include points to the same or an earlier stage"

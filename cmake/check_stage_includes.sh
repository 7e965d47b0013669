#!/usr/bin/env bash
# Checks that a component's stages depend downwards only: no source under
# SRC_DIR includes a header of a stage that comes later in ORDER, except the
# includes listed in KNOWN, which are the ones still to be taken out. Each
# other upward include is printed as "FILE:LINE: "HEADER" ..." and the check
# fails; so does a listed include that is gone (the list only shrinks) and a
# folder under SRC_DIR that is not in ORDER.
#
#   check_stage_includes.sh SRC_DIR ORDER [KNOWN]
#
# ORDER names the stages with their ranks, as "base=0 input=1 ..."; stages
# of one rank may include each other. KNOWN has one "FILE:HEADER" a line.
# Includes of other roots and of the same folder are not stages and are
# passed over.
set -euo pipefail
src=$1
known=${3:-/dev/null}
declare -A rank=()
for pair in $2; do
  rank[${pair%%=*}]=${pair#*=}
done
declare -A listed=()
while read -r entry _; do
  [[ -z $entry || $entry == \#* ]] || listed[$entry]=1
done < "$known"

bad=0
checked=0
declare -A seen=()
for dir in "$src"/*/; do
  stage=$(basename "$dir")
  if [ -z "${rank[$stage]+set}" ]; then
    echo "$src/$stage: a folder that is not in the stage order"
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
        entry="${file#"$src"/}:$target/${BASH_REMATCH[2]}"
        if [ -n "${listed[$entry]+set}" ]; then
          seen[$entry]=1
          continue
        fi
        echo "${file#"$src"/}:$lineNo: \"$target/${BASH_REMATCH[2]}\": the $stage stage includes a header of the later $target stage"
        bad=1
      fi
    done < "$file"
  done < <(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
done
for entry in "${!listed[@]}"; do
  if [ -z "${seen[$entry]+set}" ]; then
    echo "$entry: listed in $known but no longer included; take it off the list"
    bad=1
  fi
done
if [ "$checked" -eq 0 ]; then
  echo "$src: no sources found"
  exit 1
fi
if [ "$bad" -ne 0 ]; then
  exit 1
fi
echo "$checked sources: every include points to the same or an earlier stage, or is listed (${#listed[@]})"

#!/usr/bin/env bash
# Checks the summary that scripts/analyse.sh printed against the JSON it was
# made from: the sources analysed and failed beside the parameter file's
# entries and the result files (a failed source leaves none), the counts of the project's own blocks, macro uses and
# files and of the blocks outside the project, each project file's blocks
# under its name with the first line of each of their groups as the file
# has it, and each macro of a file with the number of its uses.
#
#   road_summary_check.sh OUTPUT_FILE WORK_FOLDER PROJECT_FOLDER
set -euo pipefail
output=$1 work=$2 project=$(cd "$3" && pwd -P)/

fail() { echo "summary check: $*"; exit 1; }
summary=$(sed -n '/^Summary$/,$p' "$output")
[ -n "$summary" ] || fail "no summary in $output"

entries=$(jq 'length' "$work/divuvazov_arguments.json")
results=$(find "$work/results" -name '*.json' | sort)
analysed=$(grep -c . <<<"$results" || true)
# A failed source leaves no ".json"; every entry has run.
failed=$((entries - analysed))
grep -qx "  Sources: $analysed analysed, $failed failed (of $entries)" <<<"$summary" ||
  fail "sources: expected $analysed analysed, $failed failed of $entries"

own() { jq -n --arg p "$project" "[inputs | $1] | unique | length" $results; }
blocks=$(own '.blockListInFile[].blockList[] | select(.fileName | startswith($p))')
uses=$(own '.usedMacroList[] | select(.fileName | startswith($p)) | {fileName, macroLine, macroName, archType}')
files=$(own '((.blockListInFile[].blockList[] | .fileName), (.usedMacroList[] | .fileName)) | select(startswith($p))')
outside=$(own '.blockListInFile[].blockList[] | select(.fileName | startswith($p) | not) | [.fileName, .startLine, .endLine]')
headers=$(own '.blockListInFile[].blockList[] | select(.fileName | startswith($p) | not) | .fileName')
plural() { [ "$1" = 1 ] && echo "$1 $2" || echo "$1 ${3:-$2s}"; }
grep -qx "  In the project: $(plural "$blocks" 'architecture-dependent block') and $(plural "$uses" use) of architecture macros in $(plural "$files" file)" <<<"$summary" ||
  fail "project: expected $blocks blocks, $uses uses, $files files"
grep -q "^  Outside it: $(plural "$outside" block) in $(plural "$headers" header)[ ,]" <<<"$summary" ||
  fail "outside: expected $outside blocks in $headers headers"

# Each project file: its blocks with their groups' first lines, its macros
# with their counts of uses.
squeeze() { tr -s ' \t' '  ' | sed 's/^ //; s/ $//'; }
while IFS= read -r file; do
  rel=${file#"$project"}
  section=$(awk -v name="  $rel" '$0 == name { on = 1; next } on && /^  [^ ]/ { on = 0 } on && NF' <<<"$summary")
  [ -n "$section" ] || fail "no section for $rel"
  jq -r -n --arg f "$file" '[inputs | .blockListInFile[].blockList[] | select(.fileName == $f)] | unique | .[] |
      "\(.startLine) \(.endLine) \(([.startLine] + (.elifLine // []) + ([.elseLine] - [null])) | map(tostring) | join(","))"' \
      $results | while read -r start end groups; do
    grep -q "^    lines $start-$end " <<<"$section" || fail "$rel: no block at lines $start-$end"
    for line in ${groups//,/ }; do
      text=$(sed -n "${line}p" "$file" | squeeze | cut -c1-97)
      grep -qF -- "      $line: $text" <<<"$section" || fail "$rel: group line $line is not '$text'"
    done
  done
  jq -r -n --arg f "$file" '[inputs | .usedMacroList[] | select(.fileName == $f) | {macroLine, macroName, archType}] |
      unique | group_by(.macroName) | .[] | "\(.[0].macroName) \(length)"' $results | while read -r macro n; do
    shown=$(grep "^    macro $macro: " <<<"$section" |
      sed 's/.*; lines\{0,1\} //; s/ and \([0-9]*\) more$/,+\1/' | tr ',' '\n' |
      awk '/^\+/ { n += substr($0, 2); next } NF { n++ } END { print n + 0 }')
    [ "$shown" = "$n" ] || fail "$rel: macro $macro has $n uses, the summary shows $shown"
  done
done < <(jq -r -n --arg p "$project" \
  '[inputs | (.blockListInFile[].blockList[] | .fileName), (.usedMacroList[] | .fileName)] | unique | .[] |
   select(startswith($p))' $results)
echo "the summary agrees with the JSON: $analysed analysed, $failed failed, $blocks blocks, $uses macro uses" \
  "in $files files, $outside blocks in $headers headers outside"

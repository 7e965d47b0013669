#!/usr/bin/env bash
# Checks the summary that scripts/analyse.sh printed against the JSON it was
# made from: the sources analysed and failed beside the parameter file's
# entries and the result files (a failed source leaves none); the counts of
# the project's own blocks, macro uses and files and of the blocks outside
# the project; each project file's blocks under its name with the first
# line of each of their groups as the file has it, and each of its macros
# with the number of its uses.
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
others=$(own '.blockListInFile[].blockList[] | select(.fileName | startswith($p) | not) | .fileName')
plural() { [ "$1" = 1 ] && echo "$1 $2" || echo "$1 ${3:-$2s}"; }
grep -qx "  In the project: $(plural "$blocks" 'architecture-dependent block') and $(plural "$uses" use) of architecture macros in $(plural "$files" file)" <<<"$summary" ||
  fail "project: expected $blocks blocks, $uses uses, $files files"
grep -q "^  Outside it: $(plural "$outside" block) in $(plural "$others" file)[ ,]" <<<"$summary" ||
  fail "outside: expected $outside blocks in $others files"

# Each project file: its blocks, the first line of each of their groups as
# the file has it, its macros with their counts of uses. Expected from the
# JSON (and the files), shown from the summary, compared as sorted lists.
expected=$(jq -r -n --arg p "$project" '
  [inputs] |
  ([.[] | .blockListInFile[].blockList[] | select(.fileName | startswith($p))] | unique | .[] |
    "block \(.fileName | ltrimstr($p)) \(.startLine)-\(.endLine)"),
  ([.[] | .usedMacroList[] | select(.fileName | startswith($p)) | {fileName, macroLine, macroName, archType}] |
    unique | group_by([.fileName, .macroName]) | .[] |
    "macro \(.[0].fileName | ltrimstr($p)) \(.[0].macroName) \(length)")
  ' $results)
# A group line as the file has it, blanks folded, cut as the summary cuts it.
groups=$(jq -r -n --arg p "$project" '[inputs | .blockListInFile[].blockList[] | select(.fileName | startswith($p))] |
    unique | .[] | .fileName as $f | ([.startLine] + (.elifLine // []) + ([.elseLine] - [null]))[] | "\($f)\t\(.)"' \
    $results | sort -u | awk -F '\t' -v p="$project" '
  { if (!($1 in read)) { n = 0; while ((getline text < $1) > 0) lines[$1, ++n] = text; close($1); read[$1] = 1 }
    text = lines[$1, $2]; gsub(/[ \t\r\f\v]+/, " ", text); sub(/^ /, "", text); sub(/ $/, "", text)
    if (length(text) > 100) text = substr(text, 1, 97) "..."
    print "group " substr($1, length(p) + 1) " " $2 ": " text }')
expected=$( (echo "$expected"; echo "$groups") | sed '/^$/d' | sort -u)
shown=$(awk '
  /^  Outside it:/ { files = 1; next }
  files && /^  [^ ]/ { file = substr($0, 3); next }
  files && /^    lines [0-9]*-[0-9]* / { print "block " file " " $2; next }
  files && /^      [0-9]*: / { line = $0; sub(/^      /, "", line); print "group " file " " line; next }
  files && /^    macro / {
    name = $2; sub(/:$/, "", name); uses = $0; sub(/.*; lines? /, "", uses)
    more = 0; if (match(uses, / and [0-9]+ more$/)) { more = substr(uses, RSTART + 5) + 0; uses = substr(uses, 1, RSTART - 1) }
    print "macro " file " " name " " (split(uses, listed, ", ") + more) }' <<<"$summary" | sort -u)
diff <(echo "$expected") <(echo "$shown") > /dev/null ||
  fail "the files' blocks, groups and macros differ from the JSON (< JSON, > summary):
$(diff <(echo "$expected") <(echo "$shown") | grep '^[<>]' | head -20)"
echo "the summary agrees with the JSON: $analysed analysed, $failed failed, $blocks blocks, $uses macro uses" \
  "in $files files, $outside blocks in $others files outside"

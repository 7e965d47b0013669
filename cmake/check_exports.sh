#!/bin/sh
# A shared library exports exactly the names that its version script lists
# between "global:" and "local:" (comments and blank lines aside): no name
# missing, none more.
#   check_exports.sh LIBRARY VERSION_SCRIPT
set -eu
lib=$1
map=$2

expected=$(sed -e 's:/\*.*\*/::' -e 's:#.*$::' "$map" | awk '
  /global:/ { on = 1; sub(/.*global:/, "") }
  /local:/ { on = 0 }
  on { gsub(/[ \t]/, ""); n = split($0, names, ";"); for (i = 1; i <= n; i++) if (names[i] != "") print names[i] }' |
  LC_ALL=C sort)
[ -n "$expected" ] || { echo "$map lists no exported name"; exit 1; }
actual=$(nm -D --defined-only "$lib" | awk '{ sub(/@.*/, "", $3); print $3 }' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "the names that $lib exports differ from $map (< listed only, > exported only):"
  listed=$(mktemp)
  printf '%s\n' "$expected" > "$listed"
  printf '%s\n' "$actual" | diff "$listed" - || true
  rm -f "$listed"
  exit 1
fi

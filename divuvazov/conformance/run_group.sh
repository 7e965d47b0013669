#!/usr/bin/env bash
# Runs one corpus group through the conformance runner:
#   run_group.sh GROUP EVERY RUNNER LIBRARY WORKDIR [runner options...]
set -euo pipefail
group=$1 every=$2 runner=$3 library=$4 work=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
list=$("$here/corpus.sh" "$group" "$every" "$work")
exec "$runner" --lib "$library" --exemptions "$here/exemptions.txt" --work "$work/cases" "$@" "$list"

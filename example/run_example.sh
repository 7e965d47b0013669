#!/usr/bin/env bash
# The main job on the bundled example project with an installed tree: the
# command for any project (scripts/analyse.sh, example/analyse.py) on
# example/project, with its results in PREFIX/example_workspace.
#
#   example/run_example.sh PREFIX
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(cd "$1" && pwd)
exec python3 "$here/analyse.py" --prefix "$prefix" --work "$prefix/example_workspace" \
  "$here/project" "$here/project"

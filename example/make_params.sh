#!/usr/bin/env bash
# Writes the macro_sieve parameter file for the bundled example project.
#
#   example/make_params.sh PREFIX [PARAM_FILE]
#
# PREFIX is the install prefix (the folder that holds Workbay/). The script
# lays out a work folder PREFIX/example_workspace/tools/example whose
# "divuvazov" is the installed copy, and lists every C and C++ source of the
# project with its include folders and definitions. Results go to
# PREFIX/example_workspace/results/<folder of the source>/. Prints the path of
# the parameter file (default PREFIX/example_workspace/divuvazov_arguments.json).
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PREFIX [PARAM_FILE]" >&2
  exit 2
fi
prefix=$(cd "$1" && pwd)
project=$(cd "$(dirname "$0")/project" && pwd)
workspace=$prefix/example_workspace
param=${2:-$workspace/divuvazov_arguments.json}
installed=$prefix/Workbay/workbayplugins/tessel/divuvazov

if [ ! -d "$installed" ]; then
  echo "$0: no installed divuvazov under $installed" >&2
  exit 1
fi
mkdir -p "$workspace/tools/example" "$workspace/results"
ln -sfn "$installed" "$workspace/tools/example/divuvazov"

entries=()
while IFS= read -r -d '' source; do
  relative=${source#"$project"/}
  out=$workspace/results/$(dirname "$relative")
  entries+=("$(jq -n --arg src "$source" --arg inc "$project/include" --arg cpu "$project/include/cpu" \
                  --arg ws "$workspace" --arg out "$out" \
                  '{($src): [$src, [$inc, $cpu], ["EXAMPLE_VERSION=2"], $ws, "example", $out]}')")
done < <(find "$project/src" -type f \( -name '*.c' -o -name '*.cpp' \) -print0 | sort -z)

printf '%s\n' "${entries[@]}" | jq -s 'add // {}' > "$param"
echo "$param"

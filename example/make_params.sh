#!/usr/bin/env bash
# Writes the macro_sieve parameter file for the bundled example project from
# the JSON files that recipe_loom wrote for its Makefile.
#
#   example/make_params.sh PREFIX JSON_FOLDER [PARAM_FILE]
#
# PREFIX is the install prefix (the folder that holds Workbay/). The script
# lays out a work folder PREFIX/example_workspace/tools/example whose
# "divuvazov" is the installed copy, and lists every compile of a C, C++ or
# assembler source that the recorded commands hold, with the include folders
# of its command and the macros its flags and forced includes define
# (example/params_from_json.py; what the file cannot say goes to its log,
# divuvazov_arguments.log beside it). Results go to
# PREFIX/example_workspace/results/<folder of the source>/. Prints the path
# of the parameter file (default PREFIX/example_workspace/divuvazov_arguments.json).
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX JSON_FOLDER [PARAM_FILE]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
. "$here/layout.sh"
prefix=$(cd "$1" && pwd)
json=$(cd "$2" && pwd)
project=$here/project
workspace=$prefix/example_workspace
param=${3:-$workspace/divuvazov_arguments.json}
installed=$prefix/$SW_DIVUVAZOV_DIR

if [ ! -d "$installed" ]; then
  echo "$0: no installed divuvazov under $installed" >&2
  exit 1
fi
mkdir -p "$workspace/tools/example" "$workspace/results"
ln -sfn "$installed" "$workspace/tools/example/$SW_DIVUVAZOV"
python3 "$here/params_from_json.py" "$json" "$workspace" example "$workspace/results" "$param" "$project"

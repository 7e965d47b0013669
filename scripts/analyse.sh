#!/usr/bin/env bash
# The main job on any project with a makefile: recipe_loom's dry run of its
# makefiles, macro_sieve's parameter file from the compile lines, macro_sieve
# over every source, and a summary of the architecture-dependent code.
#
#   scripts/analyse.sh [--prefix DIR] [--work DIR] PROJECT_FOLDER MAKE_FOLDER [MAKE_ARGUMENT ...]
#
# It uses the tree that scripts/example.sh installs (build/example/install)
# unless --prefix names another; example/analyse.py says the rest.
exec python3 "$(cd "$(dirname "$0")/.." && pwd)/example/analyse.py" "$@"

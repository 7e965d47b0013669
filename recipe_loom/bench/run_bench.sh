#!/usr/bin/env bash
# recipe_loom -n beside GNU make -n on generated projects (program_bench.py);
# BUILD is the optimised build tree of scripts/bench.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/program_bench.py" --recipe-loom "${BUILD:?}/recipe_loom/recipe_loom" --runs "${RUNS:-5}"

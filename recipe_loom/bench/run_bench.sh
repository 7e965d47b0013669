#!/usr/bin/env bash
# recipe_loom's dry run beside GNU make -n on generated projects and the
# real trees of tests/real_tree (program_bench.py; WORK keeps the laid-out
# trees between runs);
# BUILD is the optimised build tree of scripts/bench.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/program_bench.py" --recipe-loom "${BUILD:?}/recipe_loom/recipe_loom" --runs "${RUNS:-3}" ${WORK:+--work "$WORK"}

# Sourced by the example's scripts: the relative paths of the install tree
# (SW_ROOT, SW_BIN_DIR, SW_DIVUVAZOV_DIR ...) from the install_layout.sh
# that CMake writes into a build folder. SW_LAYOUT names that file; by
# default it is the one of scripts/example.sh's build, build/example.
SW_LAYOUT=${SW_LAYOUT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/example/install_layout.sh}
if [ ! -f "$SW_LAYOUT" ]; then
  echo "$0: no install layout $SW_LAYOUT (set SW_LAYOUT to <build folder>/install_layout.sh)" >&2
  exit 1
fi
# shellcheck source=/dev/null
. "$SW_LAYOUT"

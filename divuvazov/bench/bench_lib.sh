# What the preprocessor's benchmark scripts share, sourced by each once it
# has set `here` and `top`: the check for the tools a script needs, the
# divuvazov program it measures, its scratch folder, an installed Workbay/
# tree, and the two header inputs.

# Exits with a message unless every named tool is on PATH.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" > /dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
  done
}

# Sets launcher to the absolute path of the divuvazov program $1, by
# default the one in the build tree given by BUILD (default build/bench).
find_launcher() {
  launcher=${1:-${BUILD:-$top/build/bench}/divuvazov/divuvazov}
  [ -x "$launcher" ] || { echo "$0: no divuvazov launcher at $launcher" >&2; exit 1; }
  launcher=$(cd "$(dirname "$launcher")" && pwd)/$(basename "$launcher")
}

# Sets work to a new scratch folder, removed when the script exits.
make_work() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# Sets prefix to the installed Workbay/ tree $1, or, without $1, installs
# the build tree given by BUILD (default build/bench) into the scratch
# folder and sets prefix to that.
find_prefix() {
  if [ -n "${1:-}" ]; then
    prefix=$(cd "$1" && pwd)
  else
    prefix=$work/prefix
    cmake --install "${BUILD:-$top/build/bench}" --prefix "$prefix" > /dev/null
  fi
}

# Writes the two header inputs to the current folder: headers_c.c (the C
# library's and the x86 intrinsics' headers) and headers_cpp.cpp
# (libstdc++'s containers, strings, algorithms and streams).
write_header_inputs() {
  printf '#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <pthread.h>\n#include <math.h>\n#include <errno.h>\n#include <immintrin.h>\nint main(void) { return 0; }\n' > headers_c.c
  printf '#include <vector>\n#include <map>\n#include <string>\n#include <algorithm>\n#include <iostream>\nint main() { return 0; }\n' > headers_cpp.cpp
}

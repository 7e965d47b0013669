#!/bin/sh
# What a library preloaded into every program must be:
#  - it exports exactly the names its version script lists;
#  - it needs no C++ runtime: no libstdc++ among its dependencies, and no
#    reference to a C++ runtime symbol;
#  - it has no static constructors besides its load-time constructor
#    (compilers name the functions that run them _GLOBAL__sub_I_...).
set -eu
lib=$1
map=$2
fail=0

expected=$(sed -e 's:/\*.*\*/::' "$map" | awk '
  /global:/ { on = 1; next }
  /local:/ { on = 0 }
  on { gsub(/[ \t;]/, ""); if ($0 != "") print }' | sort)
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
if [ "$actual" != "$expected" ]; then
  echo "exported names differ from $map:"
  printf '%s\n' "$expected" > /tmp/zul_expected.$$
  printf '%s\n' "$actual" | diff /tmp/zul_expected.$$ - || true
  rm -f /tmp/zul_expected.$$
  fail=1
fi

if readelf -d "$lib" | grep -E 'NEEDED.*(libstdc\+\+|libgcc_s)'; then
  echo "depends on the C++ runtime"
  fail=1
fi
if nm -D --undefined-only "$lib" | grep -v ' __cxa_finalize' | grep -E ' (_Z|__cxa_|__gxx_|_Unwind_)'; then
  echo "refers to C++ runtime symbols"
  fail=1
fi
if nm "$lib" | grep '_GLOBAL__sub_I'; then
  echo "has static constructors"
  fail=1
fi
exit $fail

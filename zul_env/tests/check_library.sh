#!/bin/sh
# What a library preloaded into every program must be (that it exports
# exactly the names of its version script is sw_export_check's test):
#  - it needs no C++ runtime: no libstdc++ among its dependencies, and no
#    reference to a C++ runtime symbol;
#  - it has no static constructors besides its load-time constructor
#    (compilers name the functions that run them _GLOBAL__sub_I_...);
#  - its bounded functions copy through its own __wrap_memcpy, a local
#    name: memcpy_s calls it.
set -eu
lib=$1
fail=0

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
if ! nm "$lib" | grep -q ' t __wrap_memcpy$'; then
  echo "has no local __wrap_memcpy"
  fail=1
fi
if ! objdump -d --no-show-raw-insn --disassemble=memcpy_s "$lib" | grep -q 'call.*<__wrap_memcpy>'; then
  echo "memcpy_s does not copy through __wrap_memcpy"
  fail=1
fi
exit $fail

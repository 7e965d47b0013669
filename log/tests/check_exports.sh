#!/bin/sh
# The dynamic symbols that liblog.so defines are exactly the log C interface.
set -eu
lib=$1
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
expected="LogCreateHandler LogOutput LogReloadCfg LogSetCfgLevel LogSetCfgPath "
if [ "$actual" != "$expected" ]; then
  echo "exported: $actual"
  echo "expected: $expected"
  exit 1
fi

#!/bin/sh
# The dynamic symbols that unseal.so defines are exactly its five functions.
set -eu
lib=$1
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
expected="FreeSpace GetDecode GetDecodeInt GetEncodeInt MallocAddr "
if [ "$actual" != "$expected" ]; then
  echo "exported: $actual"
  echo "expected: $expected"
  exit 1
fi

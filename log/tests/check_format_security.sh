#!/bin/sh
# A call of LogOutput whose format is not a literal does not compile under
# the project's warning flags; the same call with "%s" does.
set -u
cxx=$1 include=$2 fixtures=$3
flags="-std=c++20 -fsyntax-only -Wall -Wextra -Wformat=2 -Werror=format-security -I$include"
if ! "$cxx" $flags "$fixtures/literal_format.cpp"; then
  echo "the literal form does not compile"
  exit 1
fi
if out=$("$cxx" $flags "$fixtures/variable_format.cpp" 2>&1); then
  echo "a non-literal format compiled"
  exit 1
fi
case "$out" in
  *format-security*) exit 0 ;;
  *) echo "$out"; exit 1 ;;
esac

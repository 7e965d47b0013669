#!/usr/bin/env bash
# Writes the case list of one corpus group: corpus.sh GROUP PICK OUTDIR
# prints the path of the list. PICK=N keeps every N-th case of the group's
# sorted list (1: all of them), so a subset is the same on every run; for
# the header groups PICK may instead name the headers to take, separated by
# commas (boost/predef.h,boost/config.hpp), each of which need not stand in
# the group's own list.
#
# Groups:
#   usr-include-c, usr-include-cxx  one file per public header of the host's
#       C library, kernel headers and the headers directly in /usr/include,
#       in C and in C++ (internal bits/ folders left out)
#   libstdcxx   one file per public libstdc++ header, in C++
#   boost-pp    every Boost.Preprocessor header, in C++
#   boost       the headers directly in /usr/include/boost, in C++
#   xcrypt      the .c files of libxcrypt-source with the include folders of
#               its build (generated headers in xcrypt-include/); gen-*.c
#               are build-time generators and alg-yescrypt-platform.c is
#               included by alg-yescrypt-opt.c, not compiled alone
#   fixtures    the regression cases in divuvazov/tests/fixtures/conformance
set -euo pipefail
group=$1 every=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/src"
list=$out/$group.list
triplet=$(gcc -print-multiarch)

usr_headers() {
  {
    (cd /usr/include && ls -1 *.h)
    dpkg -L libc6-dev linux-libc-dev 2>/dev/null | grep -E '^/usr/include/.*\.h$' |
      sed -e "s#^/usr/include/$triplet/##" -e 's#^/usr/include/##'
  } | grep -v -E '(^|/)(bits|gnu)/' | LC_ALL=C sort -u
}

cxx_headers() {
  local dir=/usr/include/c++/$(gcc -dumpversion | cut -d. -f1)
  (cd "$dir" && find . -maxdepth 2 -type f \( -path './ext/*' -o -path './tr1/*' -o -path './tr2/*' \
      -o -path './experimental/*' -o -path './*' \) ! -path './bits/*' ! -path './debug/*' \
      ! -path './parallel/*' ! -path './pstl/*' ! -path './backward/*' ! -path './decimal/*' \
      ! -path './profile/*' | sed 's#^\./##') | grep -v -E '/bits/' | LC_ALL=C sort -u
}

named=
case $every in
  ''|*[!0-9]*) named=$every ;;
esac

# Every N-th line, or, with named headers, those names in their order.
pick() {
  if [ -n "$named" ]; then
    cat > /dev/null
    tr ',' '\n' <<< "$named"
  else
    awk -v n="$every" '(NR - 1) % n == 0'
  fi
}

# One source that includes one header: index, extension, header.
header_case() {
  local name=$out/src/$group-$1.$2
  printf '#include <%s>\n' "$3" >"$name"
  echo "$name"
}

: >"$list"
i=0
case $group in
  usr-include-c|usr-include-cxx)
    lang=c ext=c
    [ "$group" = usr-include-cxx ] && lang=c++ ext=cpp
    while read -r h; do
      i=$((i + 1)); echo "$lang $(header_case $i $ext "$h")" >>"$list"
    done < <(usr_headers | pick)
    ;;
  libstdcxx)
    while read -r h; do
      i=$((i + 1)); echo "c++ $(header_case $i cpp "$h")" >>"$list"
    done < <(cxx_headers | pick)
    ;;
  boost-pp)
    while read -r h; do
      i=$((i + 1)); echo "c++ $(header_case $i cpp "$h")" >>"$list"
    done < <(cd /usr/include && find boost/preprocessor -name '*.hpp' | LC_ALL=C sort | pick)
    ;;
  boost)
    while read -r h; do
      i=$((i + 1)); echo "c++ $(header_case $i cpp "$h")" >>"$list"
    done < <(cd /usr/include && ls -1 boost/*.hpp | LC_ALL=C sort | pick)
    ;;
  xcrypt)
    [ -z "$named" ] || { echo "$group takes a number, not names" >&2; exit 2; }
    src=/usr/src/libxcrypt/lib
    for f in $(cd "$src" && ls -1 *.c | grep -v -e '^gen-' -e '^alg-yescrypt-platform.c$' | LC_ALL=C sort | pick); do
      echo "c $src/$f -I$here/xcrypt-include -I$src -DIN_LIBCRYPT -DPIC -DHAVE_CONFIG_H -D_GNU_SOURCE" >>"$list"
    done
    ;;
  fixtures)
    [ -z "$named" ] || { echo "$group takes a number, not names" >&2; exit 2; }
    for f in $(cd "$here/../tests/fixtures/conformance" && ls -1 *.c *.cpp 2>/dev/null | LC_ALL=C sort | pick); do
      lang=c
      case $f in *.cpp) lang=c++ ;; esac
      echo "$lang $here/../tests/fixtures/conformance/$f" >>"$list"
    done
    ;;
  *) echo "unknown group $group" >&2; exit 2 ;;
esac
echo "$list"

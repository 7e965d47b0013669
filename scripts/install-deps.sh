#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks
# need; with --full also the ones that only the tests' full forms use (the
# kernel source tree of recipe_loom's real-tree comparison). Safe to run
# again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential g++ gcc make cmake ninja-build pkg-config
  nlohmann-json3-dev
  libbz2-dev bzip2
  libsqlite3-dev sqlite3
  libbsd-dev
  googletest libgtest-dev libgmock-dev
  libbenchmark-dev
  jq hyperfine time python3
  libboost1.74-dev
  libxcrypt-source
  clang-14 libclang-rt-14-dev
  libssl-dev
  libzip-dev zlib1g-dev unzip zip
  libpcre2-dev
  faketime bear strace file
  nasm elfutils dwz debugedit patch diffutils
  binutils-source bison
  linux-headers-amd64
  # compilers of other processors: the architecture tables and labels beside
  # them (scripts/derive-arch-tables.py derives the tables with all of --full)
  gcc-aarch64-linux-gnu gcc-arm-linux-gnueabihf gcc-powerpc64le-linux-gnu gcc-s390x-linux-gnu
  gcc-riscv64-linux-gnu
)
if [ "${1:-}" = "--full" ]; then
  packages+=(linux-source-6.1 flex bc libelf-dev
    gcc-i686-linux-gnu gcc-powerpc64-linux-gnu gcc-powerpc-linux-gnu gcc-mips64el-linux-gnuabi64
    gcc-mipsel-linux-gnu gcc-sparc64-linux-gnu gcc-alpha-linux-gnu gcc-m68k-linux-gnu gcc-hppa-linux-gnu
    gcc-sh4-linux-gnu glibc-source gawk)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -q
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
fi

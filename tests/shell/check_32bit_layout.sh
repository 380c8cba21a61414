#!/usr/bin/env bash
# Compiles the record layout assertions for the 32-bit build.
# Usage: check_32bit_layout.sh COMPILER SOURCE_ROOT FILE
# Exit 0: the offsets hold in the 32-bit build; 1: they do not; 77 (skipped): the compiler cannot
# build for 32 bits on this machine (Debian: install g++-multilib).
set -u
compiler=$1 root=$2 file=$3

probe=$(printf '#include <cstddef>\n#include <cstdint>\nstatic_assert(sizeof(void*) == 4);\n' |
        "$compiler" -m32 -std=c++20 -fsyntax-only -x c++ - 2>&1)
if [ $? -ne 0 ]; then
  echo "SKIPPED: $compiler cannot compile for 32 bits here (-m32; Debian's g++-multilib is missing?):"
  echo "$probe" | head -3
  exit 77
fi

"$compiler" -m32 -std=c++20 -Wall -Wextra -fsyntax-only -I"$root/platform" -I"$root/plugin" "$file" ||
  { echo "FAILED: the host records do not have their 32-bit offsets"; exit 1; }
echo "the host records have their 32-bit offsets"

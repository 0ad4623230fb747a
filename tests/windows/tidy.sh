#!/usr/bin/env bash
# clang-tidy, with the checks in .clang-tidy, on the program's sources as the
# 32-bit Windows build compiles them, erosodes-csv's among them, so that what
# is built only for Windows is checked as the rest is. clang finds MinGW-w64's C headers for that target
# but not its C++ library's, so those come from the MinGW compiler itself.
# Prints the findings and fails if there are any; exits 77 where the MinGW
# compiler is missing.
#
#   tidy.sh
set -eu
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
compiler=i686-w64-mingw32-g++
command -v $compiler >/dev/null || { echo "skipped: $compiler not found"; exit 77; }
flags=(--target=i686-w64-mingw32 -std=c++20 -nostdinc++ -I. -Icsv -DEROSODES_VERSION='"0"')
while read -r dir; do
    flags+=(-isystem "$dir")
done < <($compiler -x c++ -E -v /dev/null 2>&1 |
    sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/s/^ \(.*\/c++.*\)$/\1/p')
status=0
for source in *.cpp csv/*.cpp; do
    # What only POSIX builds.
    case $source in csv/OutputPosix.cpp | csv/MemoryPosix.cpp) continue ;; esac
    # It counts the warnings it hid in system headers on stderr; only findings matter.
    clang-tidy -quiet "$source" -- "${flags[@]}" 2> >(grep -v "warnings generated" >&2) || status=1
done
exit $status

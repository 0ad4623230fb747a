#!/usr/bin/env bash
# Builds the 32-bit Windows program with the windows preset's settings in
# BUILD_DIR, runs its tests under wine and makes its archive there. Exits 77,
# which the test suite counts as skipped, where the cross compiler or wine is
# missing.
#
#   cross_build.sh BUILD_DIR
#
# The suite passes a folder of its own build tree, so that the source tree is
# left as it was and two build trees never share a wine prefix. (A tree at
# build/ itself would pass build/windows, the windows preset's own; the
# guide's plain build goes in build/plain.)
set -eu
# cpack's stage for a folder whose path holds [ ] * ?, wine's link to the
# build tree (tests/windows/wine.cmake) and its sockets, in a TMPDIR of this
# run's own.
. "$(dirname "${BASH_SOURCE[0]}")/../packaging/private_tmp.sh"
[ $# = 1 ] || { echo "usage: cross_build.sh BUILD_DIR" >&2; exit 2; }
build=$(realpath -m "$1")
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
for tool in i686-w64-mingw32-g++ wine wineserver; do
    if ! command -v $tool >/dev/null; then
        echo "skipped: $tool not found"
        exit 77
    fi
done
cmake --preset windows -B "$build"
# No more jobs than the build may use, as the suite's own build.
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# As many tests at once as CTEST_PARALLEL_LEVEL says, else as the machine has cores.
ctest --test-dir "$build" --output-on-failure --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --no-tests=error
(cd "$build" && cpack -C Release)

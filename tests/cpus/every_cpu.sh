#!/usr/bin/env bash
# Cross-builds the program and the check of every float, statically, for other
# CPUs with Debian's cross compilers, and runs their tests under
# qemu-user-static: every end-to-end case, the line-by-line delivery test, and
# every_float on every 1021st pattern, formatter and reader both, with the
# midpoints above every 8th of them; erosodes-csv and its cases too, with
# zlib from Debian's multiarch packages (zlib1g-dev:s390x and so on), where
# Debian has one for the CPU.
#
#   every_cpu.sh [TRIPLE...]
#
# By default all five: s390x and 32-bit PowerPC (both big-endian), aarch64,
# 32-bit ARM and i686. Each builds in build/cpu/TRIPLE. Exits 77, counted as
# skipped, where a cross compiler or qemu is missing.
set -eu
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
triples=("$@")
[ ${#triples[@]} -gt 0 ] ||
    triples=(s390x-linux-gnu powerpc-linux-gnu aarch64-linux-gnu arm-linux-gnueabihf i686-linux-gnu)

for triple in "${triples[@]}"; do
    toolchain=cmake/$triple.cmake
    [ -f "$toolchain" ] || { echo "no toolchain file $toolchain" >&2; exit 2; }
    qemu=$(sed -n 's/^set(cross_qemu \(.*\))$/\1/p' "$toolchain")
    for tool in "$triple-g++" "$qemu"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool not found"; exit 77; }
    done
done

for triple in "${triples[@]}"; do
    echo "=== $triple"
    start=$SECONDS
    dir=build/cpu/$triple
    flags=()
    if [ "$triple" = powerpc-linux-gnu ]; then
        echo "erosodes-csv left out: Debian 12 has no zlib for 32-bit PowerPC, which is not one of its release architectures"
        flags+=(-DEROSODES_CSV=OFF)
    fi
    cmake -S . -B "$dir" --toolchain "cmake/$triple.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "${flags[@]}" >/dev/null
    cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
    ctest --test-dir "$dir" --output-on-failure --parallel 4 --no-tests=error
    echo "=== $triple passed in $((SECONDS - start)) s"
done

#!/usr/bin/env bash
# The tracked sources, copied into a folder whose path holds a blank, '$',
# a single quote, brackets, '*' and '?', configure and build both programs
# there with Ninja and with Makefiles (the tests left out, to keep it quick),
# and the run target runs; in a folder whose path holds ';', '"' or '#',
# which CMake cannot build in, configure stops at once naming the path, and
# nothing is written beside the sources. Exits 77, counted as skipped, where
# the sources are no git checkout.
#
#   any_folder.sh SOURCE_DIR WORK_DIR CXX_COMPILER
set -u
[ $# = 3 ] || { echo "usage: any_folder.sh SOURCE_DIR WORK_DIR CXX_COMPILER" >&2; exit 2; }
source=$1
work=$(realpath -m "$2")
compiler=$3
[ -e "$source/.git" ] || { echo "skipped: $source is no git checkout"; exit 77; }
copy=$(dirname "${BASH_SOURCE[0]}")/copy_tracked.sh
rm -rf "$work"
mkdir -p "$work"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
failed=0
fail() { echo "$1"; failed=1; }

odd="$work/a \$HOME 'b' [c] *d? e"
bash "$copy" "$source" "$odd/src" || exit 1
for generator in Ninja "Unix Makefiles"; do
    build="$odd/src/build/${generator// /-}"
    log="$work/${generator// /-}.log"
    : >"$work/run.log"
    if ! cmake -S "$odd/src" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" -DBUILD_TESTING=OFF \
        >"$log" 2>&1 || ! cmake --build "$build" --parallel "$jobs" >>"$log" 2>&1 ||
        ! cmake --build "$build" --target run >"$work/run.log" 2>&1; then
        fail "$generator in $odd:"
        tail -n 20 "$log" "$work/run.log"
        continue
    fi
    grep -qxF "4 napig erosodott a kubrav" "$work/run.log" || fail "$generator: the run target gave no count"
    grep -qF "The programs: $build/erosodes and $build/erosodes-csv" "$work/run.log" ||
        fail "$generator: the run target did not name the programs"
    "$build/erosodes-csv" --version >/dev/null || fail "$generator: erosodes-csv does not run"
done

for character in ';' '"' '#'; do
    folder="$work/stops/at $character here"
    bash "$copy" "$source" "$folder/src" || exit 1
    log="$work/stops.log"
    if cmake -S "$folder/src" -B "$folder/src/build" -G Ninja >"$log" 2>&1; then
        fail "configured in $folder"
    elif ! tr -s ' \n' '  ' <"$log" | grep -qF -- "The path '$folder/src' holds a '$character'"; then
        fail "in $folder, configure did not name the path:"
        cat "$log"
    fi
    # The folder of the pieces a ';' would split the path into, or any other.
    # By name, as a path would be read as a pattern where the tree's has [ ].
    beside=$(find "$work/stops" -mindepth 1 -maxdepth 1 ! -name "at $character here")
    [ -z "$beside" ] || fail "configure in $folder wrote beside the sources: $beside"
    rm -rf "$work/stops"
done
[ $failed = 0 ] || exit 1
rm -rf "$work"
echo "both programs built with Ninja and Makefiles in $odd; ';', '\"' and '#' stopped configure, naming the path"

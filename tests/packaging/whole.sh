#!/usr/bin/env bash
# A package is whole or it is not made. cpack finds the files it has staged
# by patterns, so in a folder whose path holds brackets it packs what is not
# there (a .deb with no file, an archive nested a folder deep): staged in
# place there, as EROSODES_STAGE_IN_PLACE asks, the check stops cpack, names
# what differs and leaves no package. Staged as the build stages them, the
# packages made there hold what the install gives. In a locale that cannot
# read names past ASCII, a path past ASCII stops the .deb staged in place
# before any check: that part is skipped, naming why, and the test exits
# 77, counted as skipped, where all else passes.
#
#   whole.sh BUILD_DIR WORK_DIR
set -u
. "$(dirname "${BASH_SOURCE[0]}")/private_tmp.sh"
[ $# = 2 ] || { echo "usage: whole.sh BUILD_DIR WORK_DIR" >&2; exit 2; }
build=$(realpath "$1")
work=$(realpath -m "$2")
rm -rf "$work"
failed=0
generators=(TGZ)
command -v dpkg-deb >/dev/null && grep -q '^set(CPACK_GENERATOR ".*DEB' "$build/CPackConfig.cmake" && generators+=(DEB)
skipped=
utf8=$(cmake -P "$(dirname "${BASH_SOURCE[0]}")/../../cmake/LocaleNames.cmake" 2>&1)
for generator in "${generators[@]}"; do
    into="$work/$generator [in brackets]"
    mkdir -p "$into"
    if [ "$generator" = DEB ] && [ "$utf8" != yes ] && LC_ALL=C grep -q '[^ -~]' <<<"$into"; then
        skipped="the .deb staged in place: under the locale $(locale charmap) cpack cannot read the path past ASCII $into"
    elif EROSODES_STAGE_IN_PLACE=1 cpack --config "$build/CPackConfig.cmake" -G "$generator" -B "$into" >"$into.log" 2>&1; then
        echo "$generator: cpack staged in place in $into and said nothing"
        failed=1
    elif ! tr -s ' \n' '  ' <"$into.log" | grep -q "is not whole, so it is not made"; then
        echo "$generator: no word of a package not whole:"; cat "$into.log"; failed=1
    fi
    made=$(find "$into" -maxdepth 1 -type f \( -name '*.tar.gz' -o -name '*.deb' \))
    [ -z "$made" ] || { echo "$generator: a package not whole was left: $made"; failed=1; }

    rm -rf "$into" && mkdir -p "$into"
    cpack --config "$build/CPackConfig.cmake" -G "$generator" -B "$into" >"$into.log" 2>&1 ||
        { echo "$generator: no package in $into:"; tail -n 20 "$into.log"; failed=1; continue; }
    package=$(find "$into" -maxdepth 1 -type f \( -name '*.tar.gz' -o -name '*.deb' \))
    case $package in
        *.deb) files=$(dpkg-deb -c "$package" | awk '{ print $NF }' | grep -v '/$') ;;
        *) files=$(tar -tzf "$package" | grep -v '/$' | sed 's|^[^/]*/||') ;;
    esac
    for file in bin/erosodes bin/erosodes-csv share/man/man1/erosodes.1 share/doc/erosodes/examples/Adat.txt; do
        grep -Eq "^(\./usr/)?$file(\.gz)?\$" <<<"$files" || { echo "$generator: $package has no $file:"; echo "$files"; failed=1; }
    done
done
[ $failed = 0 ] || exit 1
echo "in a folder with brackets: staged in place, no package and the reason; staged apart, whole packages (${generators[*]})"
[ -z "$skipped" ] || { echo "skipped: $skipped"; exit 77; }

#!/usr/bin/env bash
# The Windows build's tests' emulator: wine, given a program of the build
# tree by the link to it that wine_fixture.sh made in a plain folder, as
# wine cannot open some paths (tests/windows/wine.cmake).
#
#   wine.sh PROGRAM [ARGUMENT...]
set -u
program=$1
shift
case $program in
    "$EROSODES_WINE_TREE"/*) program=$EROSODES_WINE_LINK/${program#"$EROSODES_WINE_TREE"/} ;;
esac
exec wine "$program" "$@"

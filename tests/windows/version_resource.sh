#!/usr/bin/env bash
# The Windows program's version resource names the project's version, in the
# fixed part Windows compares and in the strings Explorer shows.
#
#   version_resource.sh EXE VERSION
#
# Needs icoutils' wrestool; exits 77, counted as skipped, without it.
set -u
exe=$1
version=$2
command -v wrestool >/dev/null || { echo "skipped: wrestool not found"; exit 77; }

raw=$(mktemp) || exit 2
trap 'rm -f "$raw"' EXIT
wrestool -x --raw --type=16 "$exe" >"$raw" || { echo "no version resource in $exe"; exit 1; }
failed=0

# The strings, each key followed by its value.
strings=$(strings -el "$raw")
expect() {
    if ! grep -A1 -x "$1" <<<"$strings" | tail -n1 | grep -qx -- "$2"; then
        echo "$1 is not '$2'"
        failed=1
    fi
}
IFS=. read -r major minor patch <<<"$version"
expect FileVersion "$version"
expect ProductVersion "$version"
expect ProductName erosodes
expect OriginalFilename erosodes.exe
expect FileDescription "Length of the first run of days on which a currency rose"
expect LegalCopyright "Copyright (c) 2026 the erosodes authors. MIT License."

# The fixed part: after its signature come the structure's version, then the
# file version and the product version, each as two 32-bit words.
words=$(od -An -v -t x4 -w4 "$raw" | tr -d ' ' | grep -A5 -x feef04bd)
want=$(printf '%08x\n%08x\n' $(((major << 16) | minor)) $((patch << 16)))
[ "$(sed -n 3,4p <<<"$words")" = "$want" ] || { echo "fixed file version differs:"; echo "$words"; failed=1; }
[ "$(sed -n 5,6p <<<"$words")" = "$want" ] || { echo "fixed product version differs:"; echo "$words"; failed=1; }
exit $failed

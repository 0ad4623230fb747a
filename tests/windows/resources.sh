#!/usr/bin/env bash
# The Windows program's resources: the version resource names the project's
# version, in the fixed part Windows compares and in the strings Explorer
# shows; the application manifest asks for no more than the user's rights and
# names every Windows from 7 to 11 as supported.
#
#   resources.sh EXE VERSION [NAME DESCRIPTION]
#
# NAME and DESCRIPTION are the program's, erosodes and the project's by
# default.
# Needs icoutils' wrestool; exits 77, counted as skipped, without it.
set -u
exe=$1
version=$2
name=${3:-erosodes}
description=${4:-Length of the first run of days on which a currency rose}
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
expect OriginalFilename "$name.exe"
expect InternalName "$name"
expect FileDescription "$description"
expect LegalCopyright "Copyright (c) 2026 the erosodes authors. MIT License."

# The fixed part: after its signature come the structure's version, then the
# file version and the product version, each as two 32-bit words.
words=$(od -An -v -t x4 -w4 "$raw" | tr -d ' ' | grep -A5 -x feef04bd)
want=$(printf '%08x\n%08x\n' $(((major << 16) | minor)) $((patch << 16)))
[ "$(sed -n 3,4p <<<"$words")" = "$want" ] || { echo "fixed file version differs:"; echo "$words"; failed=1; }
[ "$(sed -n 5,6p <<<"$words")" = "$want" ] || { echo "fixed product version differs:"; echo "$words"; failed=1; }

# The manifest, resource 1 of type RT_MANIFEST (24), as the loader reads it.
manifest=$(wrestool -x --raw --type=24 --name=1 "$exe") || { echo "no manifest in $exe"; exit 1; }
has() {
    grep -q -- "$1" <<<"$manifest" || { echo "the manifest has no $2: $1"; failed=1; }
}
has 'requestedExecutionLevel level="asInvoker"' "execution level asInvoker"
has '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' "supportedOS for Windows 7"
has '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' "supportedOS for Windows 8"
has '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' "supportedOS for Windows 8.1"
has '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' "supportedOS for Windows 10 and 11"
has "version=\"$version.0\"" "version $version.0"
exit $failed

#!/usr/bin/env bash
# The version in the documents is the project's (CMakeLists.txt): the
# changelog's latest entry, the manual page's title line, and every package
# name the README and the developers' guide give.
#
#   versions.sh VERSION SOURCE_DIR
set -u
[ $# = 2 ] || { echo "usage: versions.sh VERSION SOURCE_DIR" >&2; exit 2; }
version=$1
source=$2
failed=0
# expect WHAT FOUND: FOUND, one version a line, holds only the project's.
expect() {
    local other
    if [ -z "$2" ]; then
        echo "$1: no version found"
        failed=1
        return
    fi
    other=$(grep -vxF "$version" <<<"$2" | sort -u)
    [ -z "$other" ] || { echo "$1 gives $(echo $other), not $version"; failed=1; }
}
expect "doc/changelog's latest entry" "$(sed -n '1s/^erosodes (\([^)]*\)).*/\1/p' "$source/doc/changelog")"
expect "doc/erosodes.1's title line" "$(sed -n 's/^\.TH .* "erosodes \([^"]*\)".*/\1/p' "$source/doc/erosodes.1")"
for doc in README.md doc/DEVELOPING.md; do
    expect "$doc's package names" "$(grep -o 'erosodes[-_][0-9][0-9.]*[0-9]' "$source/$doc" | sed 's/^erosodes[-_]//')"
done
[ $failed = 0 ] && echo "the changelog, the manual page, the README and the guide all give $version"
exit $failed

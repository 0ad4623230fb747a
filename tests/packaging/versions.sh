#!/usr/bin/env bash
# The version in the documents is the project's (CMakeLists.txt): the
# changelog's latest entry, the manual pages' title lines, and every package
# name the README and the documents in doc/ give. The dates agree too: each
# changelog entry is no older than the one below it, with a higher version,
# and the manual page's date is no older than the latest entry's.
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
# Each entry's version, date and maintainer, newest first, a tab between.
entries=$(cmake -DCHANGELOG="$source/doc/changelog" -P "$source/cmake/Changelog.cmake")
expect "doc/changelog's latest entry" "$(head -n 1 <<<"$entries" | cut -f 1)"
for page in doc/erosodes.1 doc/erosodes-csv.1; do
    expect "$page's title line" "$(sed -n 's/^\.TH .* "erosodes \([^"]*\)".*/\1/p' "$source/$page")"
done
# The README and the packaging document name the packages; the others may.
for path in "$source"/README.md "$source"/doc/*.md; do
    doc=${path#"$source"/}
    names=$(grep -o 'erosodes[-_][0-9][0-9.]*[0-9]' "$path" | sed 's/^erosodes[-_]//')
    case $doc in README.md | doc/PACKAGING.md) ;; *) [ -n "$names" ] || continue ;; esac
    expect "$doc's package names" "$names"
done

newer_version='' newer_time='' newest_time=''
while IFS=$'\t' read -r entry_version entry_date _; do
    entry_time=$(date -d "$entry_date" +%s 2>/dev/null) ||
        { echo "doc/changelog: the entry $entry_version has no date date(1) reads: '$entry_date'"; failed=1; continue; }
    [ -n "$newest_time" ] || newest_time=$entry_time
    if [ -n "$newer_version" ]; then
        [ "$entry_time" -le "$newer_time" ] ||
            { echo "doc/changelog: the entry $newer_version is older than the entry $entry_version below it"; failed=1; }
        if command -v dpkg >/dev/null && ! dpkg --compare-versions "$entry_version" lt "$newer_version"; then
            echo "doc/changelog: the entry $newer_version is no higher than the entry $entry_version below it"
            failed=1
        fi
    fi
    newer_version=$entry_version newer_time=$entry_time
done <<<"$entries"
for page in doc/erosodes.1 doc/erosodes-csv.1; do
    page_date=$(sed -n 's/^\.TH [^ ]* [^ ]* \([0-9-]*\) .*/\1/p' "$source/$page")
    if [ -z "$page_date" ] || ! page_time=$(date -u -d "$page_date" +%s 2>/dev/null); then
        echo "$page's title line gives no date: '$page_date'"
        failed=1
    elif [ -n "$newest_time" ] && [ "$page_time" -lt $((newest_time - newest_time % 86400)) ]; then
        echo "$page's date, $page_date, is older than the changelog's latest entry"
        failed=1
    fi
done
[ $failed = 0 ] && echo "the changelog, the manual pages, the README and the guide all give $version, and their dates agree"
exit $failed

#!/usr/bin/env bash
# The archives list each entry once, and hold the program, its README, the
# licence and the sample data in one folder, which has an entry of its own;
# the README links no file beside it that the archive does not hold.
# The .zip's README and licence are README.txt and LICENSE.txt, and its texts
# are ASCII with CR LF line ends, which every Notepad shows as lines.
#
#   archives.sh ARCHIVE...
#
# Takes .tar.gz and .zip archives.
set -u
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
failed=0
for archive in "$@"; do
    case $archive in
        *.tar.gz) entries=$(tar -tzf "$archive") ;;
        *.zip) entries=$(unzip -Z1 "$archive") ;;
        *) echo "unknown archive type: $archive" >&2; exit 2 ;;
    esac || { echo "cannot list $archive"; failed=1; continue; }
    top=$(basename "$archive"); top=${top%.tar.gz}; top=${top%.zip}
    twice=$(sort <<<"$entries" | uniq -d)
    [ -z "$twice" ] || { echo "$archive lists these more than once:"; echo "$twice"; failed=1; }
    outside=$(grep -v "^$top/" <<<"$entries")
    [ -z "$outside" ] || { echo "$archive has entries outside $top/:"; echo "$outside"; failed=1; }
    grep -qx "$top/" <<<"$entries" || { echo "$archive has no entry for $top/"; failed=1; }
    texts="README.md LICENSE"
    if [ "${archive%.zip}" != "$archive" ]; then
        texts="README.txt LICENSE.txt"
        for name in $texts examples/Adat.txt; do
            if unzip -p "$archive" "$top/$name" | grep -qv $'\r$'; then
                echo "$archive: a line of $name does not end in CR LF"
                failed=1
            fi
            if unzip -p "$archive" "$top/$name" | LC_ALL=C grep -q $'[\x80-\xFF]'; then
                echo "$archive: $name is not ASCII"
                failed=1
            fi
        done
    fi
    for name in $texts examples/Adat.txt; do
        grep -q "/$name\$" <<<"$entries" || { echo "$archive has no $name"; failed=1; }
    done
    # A link in the README to a file beside it names a file the archive holds.
    readme=${texts%% *}
    case $archive in
        *.zip) text=$(unzip -p "$archive" "$top/$readme") ;;
        *) text=$(tar -xOzf "$archive" "$top/share/doc/erosodes/$readme") ;;
    esac
    for target in $(grep -o '](\([^)#:]*\))' <<<"$text" | sed 's/^](//; s/)$//'); do
        grep -q "/$target\$" <<<"$entries" || { echo "$archive: $readme links $target, which it does not hold"; failed=1; }
    done
    grep -Eq "/erosodes(\.exe)?\$" <<<"$entries" || { echo "$archive has no program"; failed=1; }
    grep -Eq "/erosodes-csv(\.exe)?\$" <<<"$entries" || { echo "$archive has no erosodes-csv"; failed=1; }
    # The programs carry their libraries, zlib among them: the Linux ones load
    # none, the Windows ones no DLL but Windows' own (no zlib1.dll, no MinGW
    # runtime's).
    for program in erosodes erosodes-csv; do
        case $archive in
            *.zip) loads=$(unzip -p "$archive" "$top/$program.exe" >"$work/program" &&
                i686-w64-mingw32-objdump -p "$work/program" | sed -n 's/^\tDLL Name: //p' | grep -i -e zlib -e '^lib') ;;
            *) loads=$(tar -xOzf "$archive" "$top/bin/$program" >"$work/program" &&
                readelf -d "$work/program" | grep NEEDED) ;;
        esac
        [ -z "$loads" ] || { echo "$archive: $program loads libraries:"; echo "$loads"; failed=1; }
    done
done
exit $failed

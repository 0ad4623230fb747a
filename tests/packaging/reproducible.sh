#!/usr/bin/env bash
# Every package, built twice from the same sources, comes out byte for byte
# the same: the Linux .tar.gz, the .deb, the source package and the Windows
# .zip. The first build runs as the presets build, in the tree, under umask
# 022, UTC and C.UTF-8, from files that keep their times. The second runs at
# least 3 s later, as another builder would: from a checkout of the same
# files with core.autocrlf=true, whose files carry the time of the
# checkout, in a set-group-ID folder whose path holds a space and a letter
# past ASCII, with its build trees outside the sources in another such
# folder (its path with a space and brackets, which cpack's patterns would
# take for a class of characters), with TMPDIR in a folder whose path holds
# a space, under umask 077, another time zone and the POSIX locale. On a difference it names the package and its first
# member that differs, with diffoscope's report where diffoscope is
# installed. Prints each package's SHA-256. Exits 77, counted as skipped,
# where the sources are no git checkout or the Windows cross compiler is
# missing.
#
#   reproducible.sh WORK_DIR
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/private_tmp.sh"
[ $# = 1 ] || { echo "usage: reproducible.sh WORK_DIR" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source=$(cd "$here/../.." && pwd)
work=$(realpath -m "$1")
command -v i686-w64-mingw32-g++ >/dev/null || { echo "skipped: i686-w64-mingw32-g++ not found"; exit 77; }
git -C "$source" rev-parse --git-dir >/dev/null || { echo "skipped: $source is no git checkout"; exit 77; }
rm -rf "$work"
mkdir -p "$work"

# The first tree: a clone that shares the history, so that a build takes
# the commit's time, with the tracked files as they stand in the tree.
first=$work/one/erosodes
git -c safe.directory="$source" -c safe.directory="$source/.git" clone -q --shared --no-checkout "$source" "$first"
git -C "$first" reset -q
bash "$here/copy_tracked.sh" --keep-times "$source" "$first"
git -C "$first" add -A
# The second: the same files and the same commit, checked out afresh as on
# Windows, where git's default is core.autocrlf=true.
# Its build trees lie outside it, in a path with a space and brackets but
# nothing past ASCII: under the POSIX locale cpack's Debian generator cannot
# read files whose path is past ASCII (CPackOptions.cmake says so).
sources="$work/two/a set-group-ID folder, ünï"
outside="$work/two/build trees [2]"
temporary="$work/two/temporary files"
mkdir -p "$sources" "$outside" "$temporary"
chmod g+s "$work/two" "$sources" "$outside"
second=$sources/erosodes
git clone -q --shared --no-checkout -c core.autocrlf=true "$first" "$second"
git -C "$second" read-tree "$(git -C "$first" write-tree)"
git -C "$second" checkout-index -a

# build TREE NATIVE_TREE WINDOWS_TREE UMASK TZ [LOCALE]: the packages of
# TREE, built in the two build trees; no LOCALE is the POSIX locale. TMPDIR
# is the caller's.
build() {
    local status=0
    set +e
    (
        set -e
        umask "$4"
        export TZ=$5
        unset LANG LANGUAGE $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p') SOURCE_DATE_EPOCH
        [ -z "${6-}" ] || export LC_ALL=$6
        cd "$1"
        cmake --preset default -B "$2" -DBUILD_TESTING=OFF -DEROSODES_DEB=ON -DEROSODES_BENCHMARKS=OFF
        cmake --build "$2"
        (cd "$2" && cpack)
        cmake --build "$2" --target package_source
        cmake --preset windows -B "$3" -DBUILD_TESTING=OFF
        cmake --build "$3"
        (cd "$3" && cpack)
    ) >"$1.log" 2>&1
    status=$?
    set -e
    [ $status = 0 ] || { echo "the build in $1 failed:"; tail -n 30 "$1.log"; exit 1; }
}

start=$SECONDS
build "$first" "$first/build/default" "$first/build/windows" 022 UTC0 C.UTF-8
# ZIP stores times to two seconds.
while [ $((SECONDS - start)) -lt 3 ]; do sleep 1; done
TMPDIR=$temporary build "$second" "$outside/native" "$outside/windows" 077 XYZ-5:45

version=$(cat "$first/build/default/erosodes-version")
packages="build/default/erosodes-$version-Linux.tar.gz native
build/default/erosodes_${version}_$(dpkg --print-architecture 2>/dev/null || echo amd64).deb native
build/default/erosodes-$version-Source.tar.gz native
build/windows/erosodes-$version-win32.zip windows"

# One line per member, in the archive's order: its listing (name, mode,
# owner, size, time) and the SHA-256 of its bytes. A .deb's members are
# archives in turn, listed after their own line.
members() {
    local archive=$1 name
    case $archive in
        *.zip)
            unzip -Z -T "$archive" | sed '1,2d;$d'
            while IFS= read -r name; do
                printf '%s %s\n' "$name" "$(unzip -p "$archive" "$name" | sha256sum | cut -d' ' -f1)"
            done < <(unzip -Z1 "$archive")
            ;;
        *.deb)
            ar tv "$archive"
            while IFS= read -r name; do
                printf '%s %s\n' "$name" "$(ar p "$archive" "$name" | sha256sum | cut -d' ' -f1)"
                case $name in
                    *.tar*) ar p "$archive" "$name" >"$work/member.$$" && members_of_tar "$work/member.$$" "$name: " ;;
                esac
            done < <(ar t "$archive")
            ;;
        *) members_of_tar "$archive" "" ;;
    esac
}
members_of_tar() {
    local tarball=$1 prefix=$2 name
    tar --quoting-style=literal --full-time -tvf "$tarball" | sed "s|^|$prefix|"
    while IFS= read -r name; do
        case $name in */) continue ;; esac
        printf '%s%s %s\n' "$prefix" "$name" "$(tar -xOf "$tarball" "$name" | sha256sum | cut -d' ' -f1)"
    done < <(tar --quoting-style=literal -tf "$tarball")
}

failed=0
while read -r package second_tree; do
    a=$first/$package
    name=$(basename "$package")
    b=$outside/$second_tree/$name
    if cmp -s "$a" "$b"; then
        echo "same: $(sha256sum "$a" | cut -d' ' -f1)  $name"
        continue
    fi
    failed=1
    echo "DIFFERENT: $name"
    echo "  first member that differs (< $a, > $b):"
    listed=$(diff <(members "$a" 2>&1) <(members "$b" 2>&1) || true)
    { grep -m1 '^<' <<<"$listed"; grep -m1 '^>' <<<"$listed"; } | sed 's/^/    /' || true
    if command -v diffoscope >/dev/null; then
        diffoscope --no-progress "$a" "$b" | head -n 60 || true
    fi
done <<<"$packages"
rm -f "$work/member.$$"
exit $failed

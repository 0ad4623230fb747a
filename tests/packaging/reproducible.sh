#!/usr/bin/env bash
# Every package, built twice from the same sources, comes out byte for byte
# the same: the Linux .tar.gz, the .deb, the source package and the Windows
# .zip. The two builds run as the presets build, in two copies of the tree
# in folders of different names, under different umasks, time zones and
# locales, and at different times. On a difference it names the package and
# its first member that differs, with diffoscope's report where diffoscope
# is installed. Prints each package's SHA-256. Exits 77, counted as skipped,
# where the sources are no git checkout or the Windows cross compiler is
# missing.
#
#   reproducible.sh WORK_DIR
set -eu
[ $# = 1 ] || { echo "usage: reproducible.sh WORK_DIR" >&2; exit 2; }
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(realpath -m "$1")
command -v i686-w64-mingw32-g++ >/dev/null || { echo "skipped: i686-w64-mingw32-g++ not found"; exit 77; }
git -C "$source" rev-parse --git-dir >/dev/null || { echo "skipped: $source is no git checkout"; exit 77; }
rm -rf "$work"
mkdir -p "$work"

# A clone that shares the history, so that a build takes the commit's time,
# with the tracked files as they stand in the tree. The tree is this
# project's own, which the test builds anyway: git may trust it whoever owns it.
copy() {
    git -c safe.directory="$source" -c safe.directory="$source/.git" clone -q --shared --no-checkout "$source" "$1"
    git -C "$1" reset -q
    (cd "$source" && git -c safe.directory="$source" ls-files -z | xargs -0 cp -p --parents -t "$1")
    git -C "$1" add -A
}

# build TREE UMASK TZ LOCALE
build() {
    local status=0
    set +e
    (
        set -e
        umask "$2"
        export TZ=$3 LC_ALL=$4
        unset SOURCE_DATE_EPOCH
        cd "$1"
        cmake --preset default -DBUILD_TESTING=OFF -DEROSODES_DEB=ON -DEROSODES_BENCHMARKS=OFF
        cmake --build --preset default
        cpack --preset default
        cmake --build build/default --target package_source
        cmake --preset windows -DBUILD_TESTING=OFF
        cmake --build --preset windows
        cpack --preset windows
    ) >"$1.log" 2>&1
    status=$?
    set -e
    [ $status = 0 ] || { echo "the build in $1 failed:"; tail -n 30 "$1.log"; exit 1; }
}

first=$work/one/erosodes
second=$work/two/a-longer-folder-name
copy "$first"
copy "$second"
start=$SECONDS
build "$first" 022 UTC0 C.UTF-8
# ZIP stores times to two seconds.
while [ $((SECONDS - start)) -lt 3 ]; do sleep 1; done
build "$second" 002 XYZ-5:45 C

version=$(sed -n 's/^project(erosodes VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
packages="build/default/erosodes-$version-Linux.tar.gz
build/default/erosodes_${version}_$(dpkg --print-architecture 2>/dev/null || echo amd64).deb
build/default/erosodes-$version-Source.tar.gz
build/windows/erosodes-$version-win32.zip"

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
while IFS= read -r package; do
    a=$first/$package
    b=$second/$package
    name=$(basename "$package")
    if cmp -s "$a" "$b"; then
        echo "same: $(sha256sum "$a" | cut -d' ' -f1)  $name"
        continue
    fi
    failed=1
    echo "DIFFERENT: $name"
    echo "  first member that differs (< $first, > $second):"
    listed=$(diff <(members "$a" 2>&1) <(members "$b" 2>&1) || true)
    { grep -m1 '^<' <<<"$listed"; grep -m1 '^>' <<<"$listed"; } | sed 's/^/    /' || true
    if command -v diffoscope >/dev/null; then
        diffoscope --no-progress "$a" "$b" | head -n 60 || true
    fi
done <<<"$packages"
rm -f "$work/member.$$"
exit $failed

#!/usr/bin/env bash
# The source package holds exactly the files git tracks, and the file
# SOURCE_DATE_EPOCH with the commit's time, wherever the checkout lies. Here
# a copy of the tracked files is made a checkout of its own in a folder named
# build, with an untracked file, a build tree and tracked names that CMake's
# lists would split or join beside them. With a tracked file missing from the
# work tree, or one named with a backslash, the package fails, naming them;
# from a checkout git refuses (tried when run as root), it fails with git's
# reason. And the package, unpacked inside another git work tree, packs its
# own files again with the same time. Exits 77, counted as skipped, where the
# sources are no git checkout; fails with git's reason where git refuses the
# sources themselves.
#
#   source_package.sh SOURCE_DIR WORK_DIR
set -eu
[ $# = 2 ] || { echo "usage: source_package.sh SOURCE_DIR WORK_DIR" >&2; exit 2; }
source=$1
work=$(realpath -m "$2")
[ -e "$source/.git" ] || { echo "skipped: $source is no git checkout"; exit 77; }
# Asked as the package asks: every name as it is, whatever its bytes.
if ! git -C "$source" ls-files -z >/dev/null 2>"$work.git-error"; then
    echo "git cannot list the files of $source:"
    cat "$work.git-error"
    exit 1
fi
rm -f "$work.git-error"
version=$(sed -n 's/^project(erosodes VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
top=erosodes-$version-Source

# Every name the tree's git tracks, one a line, in byte order.
tracked() { git -C "$1" ls-files -z | tr '\0' '\n' | LC_ALL=C sort; }
# The files a source package holds, beneath its top folder, the same way.
packed() { tar --quoting-style=literal -tzf "$1" | grep -v '/$' | sed "s|^$top/||" | LC_ALL=C sort; }
package() {
    cmake -S "$1" -B "$1/build/default" -DBUILD_TESTING=OFF >"$1.log" 2>&1 &&
        cmake --build "$1/build/default" --target package_source >>"$1.log" 2>&1
}
# expect_files PACKAGE LIST: the package holds the list's files and the time.
expect_files() {
    local want
    want=$( (cat <<<"$2"; echo SOURCE_DATE_EPOCH) | LC_ALL=C sort)
    if [ "$(packed "$1")" != "$want" ]; then
        echo "$1 differs from the files it should hold (< packed, > expected):"
        diff <(packed "$1") <(echo "$want") || true
        exit 1
    fi
}

checkout=$work/build/erosodes
rm -rf "$work"
mkdir -p "$checkout"
(cd "$source" && git ls-files -z | xargs -0 cp --parents -t "$checkout")
for name in 'doc/a[b.txt' 'doc/semi;colon.txt' 'doc/quo"te.txt' 'doc/tab	name.txt' 'doc/ünïcode.txt'; do
    echo "a tracked name" >"$checkout/$name"
done
git -C "$checkout" init -q
git -C "$checkout" add -A
GIT_COMMITTER_DATE=@1700000000 git -C "$checkout" -c user.name=test -c user.email=test@example.org commit -q -m sources
echo "not tracked" >"$checkout/notes.txt"
package "$checkout"
made=$checkout/build/default/$top.tar.gz
expect_files "$made" "$(tracked "$checkout")"
time=$(tar -xOzf "$made" "$top/SOURCE_DATE_EPOCH")
[ "$time" = "$(git -C "$checkout" log -1 --format=%ct)" ] || { echo "the package's SOURCE_DATE_EPOCH is $time, not the commit's"; exit 1; }
echo "the source package holds the $(tracked "$checkout" | wc -l) tracked files, names with [ ; \" a tab and past ASCII among them, and the time $time"

# A tracked file gone from the work tree, and one whose name has a
# backslash, which cpack would take for a folder's end: no package, and
# both names said.
mv "$checkout/doc/semi;colon.txt" "$work/moved"
echo "a tracked name" >"$checkout/doc/back\\slash.txt"
git -C "$checkout" add -A "$checkout/doc/back\\slash.txt"
if package "$checkout"; then
    echo "a package was made without doc/semi;colon.txt and doc/back\\slash.txt"
    exit 1
fi
for name in 'doc/semi;colon.txt' 'doc/back\slash.txt (cpack takes a backslash'; do
    grep -qF "$name" "$checkout.log" || { echo "the failure does not name $name:"; cat "$checkout.log"; exit 1; }
done
mv "$work/moved" "$checkout/doc/semi;colon.txt"
git -C "$checkout" rm -q --cached "doc/back\\slash.txt"
rm "$checkout/doc/back\\slash.txt"
echo "with a tracked file missing, or one cpack cannot pack, there is no package, and the build names them"

# A checkout another user owns, which git refuses to read for root (as a
# mounted checkout is for CI): no package, and git's reason said.
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
    chown -R nobody "$checkout"
    if package "$checkout"; then
        echo "a package was made from a checkout git refuses"
        exit 1
    fi
    chown -R 0 "$checkout"
    { grep -q "git cannot list the files of" "$checkout.log" && grep -q "dubious ownership" "$checkout.log"; } ||
        { echo "the failure does not give git's reason:"; cat "$checkout.log"; exit 1; }
    echo "from a checkout git refuses there is no package, and the build gives git's reason"
fi

# Unpacked inside another git work tree, as under a home folder kept in git:
# the unpacked tree's own files, and the time it carries.
outer=$work/outer
mkdir -p "$outer"
git -C "$outer" init -q
tar -xzf "$made" -C "$outer"
echo "not packed" >"$outer/notes.txt"
unpacked=$outer/$top
package "$unpacked"
again=$unpacked/build/default/$top.tar.gz
expect_files "$again" "$(tracked "$checkout")"
[ "$(tar -xOzf "$again" "$top/SOURCE_DATE_EPOCH")" = "$time" ] || { echo "the package made again does not carry $time"; exit 1; }
cmake -S "$unpacked" -B "$unpacked/build/default" | grep -q "Packages carry the time $time, from the file SOURCE_DATE_EPOCH" ||
    { echo "a build of the unpacked package does not take its time from its SOURCE_DATE_EPOCH"; exit 1; }
echo "unpacked inside another git work tree, the package packs its own files again, with the same time"

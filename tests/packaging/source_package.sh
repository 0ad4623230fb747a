#!/usr/bin/env bash
# The source package holds exactly the files git tracks, and the file
# SOURCE_DATE_EPOCH with the commit's time, wherever the checkout lies. Here
# a copy of the tracked files is made a checkout of its own in a folder named
# build, with an untracked file, a build tree and tracked names that CMake's
# lists would split or join, or that start with '-', beside them (a name
# past ASCII, which cpack packs only under a UTF-8 locale, fails naming
# itself under any other). With a tracked file missing from the work tree,
# or one named with a backslash, the package fails, naming them; from a
# checkout git refuses (tried when run as root), it fails with git's reason.
# The package, unpacked inside another git work tree beside a build tree of
# another name, packs its own files again with the same time, and so does
# `git archive` of the checkout: the same bytes all three. Exits 77, counted
# as skipped, where the sources are no git checkout; fails with git's reason
# where git refuses the sources themselves.
#
#   source_package.sh SOURCE_DIR WORK_DIR VERSION
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/private_tmp.sh"
[ $# = 3 ] || { echo "usage: source_package.sh SOURCE_DIR WORK_DIR VERSION" >&2; exit 2; }
source=$1
work=$(realpath -m "$2")
unset SOURCE_DATE_EPOCH
[ -e "$source/.git" ] || { echo "skipped: $source is no git checkout"; exit 77; }
# Asked as the package asks: every name as it is, whatever its bytes.
if ! git -C "$source" ls-files -z >/dev/null 2>"$work.git-error"; then
    echo "git cannot list the files of $source:"
    cat "$work.git-error"
    exit 1
fi
rm -f "$work.git-error"
top=erosodes-$3-Source

# Every name the tree's git tracks, one a line, in byte order.
tracked() { git -C "$1" ls-files -z | tr '\0' '\n' | LC_ALL=C sort; }
# The files a source package holds, beneath its top folder, the same way.
packed() { tar --quoting-style=literal -tzf "$1" | grep -v '/$' | sed "s|^$top/||" | LC_ALL=C sort; }
package() {
    cmake -S "$1" -B "$1/build/default" -DBUILD_TESTING=OFF >"$1.log" 2>&1 &&
        cmake --build "$1/build/default" --target package_source >>"$1.log" 2>&1
}
# package_or_fail TREE: the package is made, or the log says why not.
package_or_fail() {
    package "$1" || { echo "no source package from $1:"; cat "$1.log"; exit 1; }
}
# said LOG TEXT: the log says TEXT, however cmake wrapped its lines.
said() { tr -s ' \n' '  ' <"$1" | grep -qF -- "$2"; }
# Whether the locale lets cpack read names past ASCII, tried as cpack tries it.
utf8=$(cmake -P "$source/cmake/LocaleNames.cmake" 2>&1)
# expect_files PACKAGE LIST: the package holds the list's files and the time.
expect_files() {
    local want
    want=$( (cat <<<"$2"; echo SOURCE_DATE_EPOCH) | LC_ALL=C sort -u)
    if [ "$(packed "$1")" != "$want" ]; then
        echo "$1 differs from the files it should hold (< packed, > expected):"
        diff <(packed "$1") <(echo "$want") || true
        exit 1
    fi
}

checkout=$work/build/erosodes
rm -rf "$work"
mkdir -p "$checkout"
bash "$(dirname "${BASH_SOURCE[0]}")/copy_tracked.sh" "$source" "$checkout"
for name in 'doc/a[b.txt' 'doc/semi;colon.txt' 'doc/quo"te.txt' 'doc/tab	name.txt' '-leading-dash.txt' 'doc/ünïcode.txt'; do
    echo "a tracked name" >"$checkout/$name"
done
git -C "$checkout" init -q
git -C "$checkout" add -A
commit() { GIT_COMMITTER_DATE=@1700000000 git -C "$checkout" -c user.name=test -c user.email=test@example.org commit -q "$@"; }
commit -m sources
echo "not tracked" >"$checkout/notes.txt"
if [ $utf8 = no ]; then
    if package "$checkout"; then
        echo "a package was made under the locale $(locale charmap) with a name past ASCII"
        exit 1
    fi
    said "$checkout.log" "doc/ünïcode.txt (a name past ASCII, which cpack packs only under a UTF-8 locale" ||
        { echo "the failure does not name doc/ünïcode.txt and why:"; cat "$checkout.log"; exit 1; }
    echo "under the locale $(locale charmap) a name past ASCII stops the package, named with the reason"
    git -C "$checkout" rm -q 'doc/ünïcode.txt'
    commit -m "no name past ASCII"
fi
package_or_fail "$checkout"
# Kept aside: a later cpack there that stops leaves no package of this one.
cp "$checkout/build/default/$top.tar.gz" "$work/$top.tar.gz"
made=$work/$top.tar.gz
expect_files "$made" "$(tracked "$checkout")"
time=$(tar -xOzf "$made" "$top/SOURCE_DATE_EPOCH")
[ "$time" = "$(git -C "$checkout" log -1 --format=%ct)" ] || { echo "the package's SOURCE_DATE_EPOCH is $time, not the commit's"; exit 1; }
echo "the source package holds the $(tracked "$checkout" | wc -l) tracked files, names with [ ; \" a tab, a leading - and (under UTF-8) past ASCII among them, and the time $time"

# A tracked file gone from the work tree, and one whose name has a
# backslash, which cpack would take for a folder's end: no package, the
# earlier one gone too, and both names said.
mv "$checkout/doc/semi;colon.txt" "$work/moved"
echo "a tracked name" >"$checkout/doc/back\\slash.txt"
git -C "$checkout" add -A "$checkout/doc/back\\slash.txt"
if package "$checkout"; then
    echo "a package was made without doc/semi;colon.txt and doc/back\\slash.txt"
    exit 1
fi
[ ! -e "$checkout/build/default/$top.tar.gz" ] || { echo "the earlier package was left beside the failure"; exit 1; }
for name in 'doc/semi;colon.txt' 'doc/back\slash.txt (cpack takes a backslash'; do
    said "$checkout.log" "$name" || { echo "the failure does not name $name:"; cat "$checkout.log"; exit 1; }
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
    # git's reason in the locale's language, as git gives it here: its
    # first line, which the log holds with its blanks made one.
    reason=$(cd "$checkout" && git log -1 --format=%ct 2>&1 >/dev/null | sed -n 1p | tr -s ' ')
    chown -R 0 "$checkout"
    { said "$checkout.log" "which git cannot tell for" && said "$checkout.log" "$reason" &&
        said "$checkout.log" "as SOURCE_DATE_EPOCH"; } ||
        { echo "the failure does not give git's reason:"; cat "$checkout.log"; exit 1; }
    echo "from a checkout git refuses there is no package, and the build gives git's reason and how to give the time"
fi

# Unpacked inside another git work tree, as under a home folder kept in git,
# beside a build tree of another name: the unpacked tree's own files, and
# the time it carries; the same bytes.
outer=$work/outer
mkdir -p "$outer"
git -C "$outer" init -q
tar -xzf "$made" -C "$outer"
echo "not packed" >"$outer/notes.txt"
unpacked=$outer/$top
cmake -S "$unpacked" -B "$unpacked/out" -DBUILD_TESTING=OFF >/dev/null
package_or_fail "$unpacked"
again=$unpacked/build/default/$top.tar.gz
expect_files "$again" "$(tracked "$checkout")"
said "$unpacked.log" "Packages carry the time $time, from the file SOURCE_DATE_EPOCH" ||
    { echo "the package of the unpacked tree does not take its time from its SOURCE_DATE_EPOCH:"; cat "$unpacked.log"; exit 1; }
cmp "$made" "$again" || { echo "the package made again differs from the first"; exit 1; }
echo "unpacked inside another git work tree, beside a build tree, the package packs its own files again: the same bytes"

# `git archive` of the checkout, whose SOURCE_DATE_EPOCH git fills in.
archived=$work/archived/$top
mkdir -p "$archived"
git -C "$checkout" archive HEAD | tar -x -C "$archived"
package_or_fail "$archived"
cmp "$made" "$archived/build/default/$top.tar.gz" ||
    { echo "the package of git archive's tree differs from the checkout's"; exit 1; }
echo "from git archive's tree, the package has the same bytes"

# A tree with no time to take: no package, and how to give one said.
rm "$archived/SOURCE_DATE_EPOCH"
if package "$archived"; then
    echo "a package was made with no time to take"
    exit 1
fi
said "$archived.log" "Give the commit's time in seconds since 1970 as SOURCE_DATE_EPOCH" ||
    { echo "the failure does not say how to give the time:"; cat "$archived.log"; exit 1; }
SOURCE_DATE_EPOCH=' 12' package "$archived" && { echo "a package was made with SOURCE_DATE_EPOCH=' 12'"; exit 1; }
said "$archived.log" 'SOURCE_DATE_EPOCH must be seconds since 1970, not " 12"' ||
    { echo "a malformed SOURCE_DATE_EPOCH is not named:"; cat "$archived.log"; exit 1; }
for outside in 99999999999 4294967296 315532799; do
    SOURCE_DATE_EPOCH=$outside package "$archived" && { echo "a package was made with SOURCE_DATE_EPOCH=$outside"; exit 1; }
    said "$archived.log" "SOURCE_DATE_EPOCH $outside (from the environment's SOURCE_DATE_EPOCH) is outside the times" ||
        { echo "SOURCE_DATE_EPOCH=$outside is not named as outside the range:"; cat "$archived.log"; exit 1; }
done
echo "with no time to take, a malformed one or one outside what the packages hold, there is no package, and the build says why"

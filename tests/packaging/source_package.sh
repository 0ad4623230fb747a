#!/usr/bin/env bash
# The source package holds exactly the files git tracks, wherever the checkout
# lies: here a copy of the tracked files made a checkout of its own in a
# folder named build, with an untracked file and a build tree beside them.
# Exits 77, counted as skipped, where the sources are no git checkout.
#
#   source_package.sh SOURCE_DIR WORK_DIR
set -eu
[ $# = 2 ] || { echo "usage: source_package.sh SOURCE_DIR WORK_DIR" >&2; exit 2; }
source=$1
work=$(realpath -m "$2")
tracked=$(git -C "$source" ls-files 2>/dev/null) || { echo "skipped: $source is no git checkout"; exit 77; }
checkout=$work/build/erosodes
rm -rf "$work"
mkdir -p "$checkout"
(cd "$source" && git ls-files -z | xargs -0 cp --parents -t "$checkout")
git -C "$checkout" init -q
git -C "$checkout" add -A
echo "not tracked" >"$checkout/notes.txt"
cmake -S "$checkout" -B "$checkout/build/default" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$checkout/build/default" --target package_source >/dev/null
version=$(sed -n 's/^project(erosodes VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
top=erosodes-$version-Source
packed=$(tar -tzf "$checkout/build/default/$top.tar.gz" | grep -v '/$' | sed "s|^$top/||" | sort)
if [ "$packed" != "$(sort <<<"$tracked")" ]; then
    echo "the source package differs from the tracked files (< packed, > tracked):"
    diff <(echo "$packed") <(sort <<<"$tracked") || true
    exit 1
fi
echo "the source package holds the $(wc -l <<<"$tracked") tracked files"

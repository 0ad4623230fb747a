#!/usr/bin/env bash
# A rehearsal of the release steps in the developers' guide, on a copy of
# the tracked files: the version raised in CMakeLists.txt, a new changelog
# entry on top, a day after the latest, the manual pages' title lines and the
# package names in the README and the documents in doc/. The documents' check then
# passes, and the Debian package made of the copy is one lintian accepts,
# pedantic tags and all, with the new version and the maintainer of the new
# entry. Exits 77, counted as skipped, where lintian or git is missing.
#
#   release.sh SOURCE_DIR WORK_DIR
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/private_tmp.sh"
[ $# = 2 ] || { echo "usage: release.sh SOURCE_DIR WORK_DIR" >&2; exit 2; }
source=$(cd "$1" && pwd)
work=$(realpath -m "$2")
for tool in lintian git dpkg-deb; do
    command -v $tool >/dev/null || { echo "skipped: $tool not found"; exit 77; }
done
rm -rf "$work"
tree=$work/erosodes
bash "$source/tests/packaging/copy_tracked.sh" "$source" "$tree"
cd "$tree"

old=$(sed -n 's/^project(erosodes VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
IFS=. read -r major minor patch <<<"$old"
new=$major.$minor.$((patch + 1))
latest=$(cmake -DCHANGELOG=doc/changelog -P cmake/Changelog.cmake | head -n 1 | cut -f 2)
day=$(date -u -d "$latest + 1 day" +%F)
maintainer="A. Releaser <releaser@example.org>"
sed -i "s/^project(erosodes VERSION $old/project(erosodes VERSION $new/" CMakeLists.txt
{
    echo "erosodes ($new) unstable; urgency=medium"
    echo
    echo "  * A rehearsal of the release steps."
    echo
    echo " -- $maintainer  $(date -u -R -d "$day 12:00")"
    echo
    cat doc/changelog
} >doc/changelog.new
mv doc/changelog.new doc/changelog
sed -i "1s/^\.TH \([^ ]*\) \([^ ]*\) [^ ]* \"erosodes $old\"/.TH \1 \2 $day \"erosodes $new\"/" doc/erosodes.1 doc/erosodes-csv.1
sed -i "s/erosodes\([-_]\)$old/erosodes\1$new/g" README.md doc/*.md

bash tests/packaging/versions.sh "$new" "$tree" || { echo "the documents disagree after the release steps"; exit 1; }
{
    cmake -S . -B build -DBUILD_TESTING=OFF -DEROSODES_DEB=ON &&
        cmake --build build --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" &&
        (cd build && SOURCE_DATE_EPOCH=$(date -u -d "$day 12:00" +%s) cpack -G DEB)
} >"$work/build.log" 2>&1 || { echo "the release's package failed:"; tail -n 30 "$work/build.log"; exit 1; }
deb=build/erosodes_${new}_$(dpkg --print-architecture).deb
bash tests/packaging/deb_package.sh "$deb" "$new" tests/e2e/cases/road_through_a_run_broken_by_a_fall
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
    { echo "the package's maintainer is '$(dpkg-deb -f "$deb" Maintainer)', not the new entry's"; exit 1; }
echo "after the release steps to $new the documents agree, and lintian accepts the package, maintained by $maintainer"

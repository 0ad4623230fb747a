#!/usr/bin/env bash
# Checks the Debian package as a user's system would take it: lintian, pedantic
# tags and all, finds nothing, the control fields are those of the project,
# and the program unpacked from it writes the expected bytes for a sample run.
#
#   deb_package.sh DEB VERSION CASE_DIR
#
# CASE_DIR is an end-to-end case with Adat.txt and the stdout it gives. Quiet
# when the package passes; on a failure, says what failed and shows the
# package's control information.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/private_tmp.sh"
deb=$(realpath "$1")
version=$2
case_dir=$(realpath "$3")
failed=0

# lintian's own exit status counts errors only; warnings and pedantic tags must
# not pass either. Its standard error holds its note that it runs as root.
lintian_err=$(mktemp) || exit 2
tags=$(lintian --pedantic --fail-on error,warning,pedantic "$deb" 2>"$lintian_err")
status=$?
[ -n "$tags" ] && { echo "$tags"; failed=1; }
[ $status = 0 ] || { echo "lintian exit status $status:"; cat "$lintian_err"; failed=1; }
rm -f "$lintian_err"

field() { dpkg-deb -f "$deb" "$1"; }
expect() {
    [ "$(field "$1")" = "$2" ] || { echo "control field $1 is '$(field "$1")', expected '$2'"; failed=1; }
}
expect Package erosodes
expect Version "$version"
expect Architecture "$(dpkg --print-architecture)"
expect Section utils
# The trailer line of the changelog's newest entry, its first, names the
# maintainer.
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
expect Maintainer "$(cmake -DCHANGELOG="$source_dir/doc/changelog" -P "$source_dir/cmake/Changelog.cmake" | head -n 1 | cut -f 3)"
grep -q 'libc6' <<<"$(field Depends)" || { echo "Depends names no libc6: $(field Depends)"; failed=1; }
# erosodes-csv inflates spreadsheets with the system's zlib.
grep -q 'zlib1g' <<<"$(field Depends)" || { echo "Depends names no zlib1g: $(field Depends)"; failed=1; }

work=$(mktemp -d) || exit 2
on_exit 'rm -rf "$work"'
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/erosodes usr/bin/erosodes-csv usr/share/man/man1/erosodes.1.gz usr/share/man/man1/erosodes-csv.1.gz \
    usr/share/doc/erosodes/README.md.gz \
    usr/share/doc/erosodes/changelog.gz usr/share/doc/erosodes/copyright usr/share/doc/erosodes/examples/Adat.txt; do
    [ -f "$work/root/$f" ] || { echo "missing: /$f"; failed=1; }
done
# Compressed as gzip -9n does: no name, no time, the most compression (XFL 2).
for f in usr/share/man/man1/erosodes.1.gz usr/share/man/man1/erosodes-csv.1.gz usr/share/doc/erosodes/README.md.gz \
    usr/share/doc/erosodes/changelog.gz; do
    [ -f "$work/root/$f" ] || continue
    header=$(od -An -tx1 -N10 "$work/root/$f" | tr -d ' \n')
    case $header in
        1f8b08000000000002*) ;;
        *) echo "/$f is not compressed as gzip -9n: header $header"; failed=1 ;;
    esac
done
mkdir "$work/run"
cp "$case_dir/Adat.txt" "$work/run/"
(cd "$work/run" && "$work/root/usr/bin/erosodes" >out 2>err)
status=$?
[ $status = 0 ] || { echo "the unpacked program exited with status $status"; failed=1; }
cmp -s "$work/run/out" "$case_dir/stdout" || { echo "standard output differs:"; diff "$case_dir/stdout" "$work/run/out"; failed=1; }
[ -s "$work/run/err" ] && { echo "standard error:"; cat "$work/run/err"; failed=1; }
companion=$("$work/root/usr/bin/erosodes-csv" --version | head -n 1)
[ "$companion" = "erosodes-csv (erosodes) $version" ] || { echo "erosodes-csv --version says: $companion"; failed=1; }
[ $failed = 0 ] || dpkg-deb -I "$deb"
exit $failed

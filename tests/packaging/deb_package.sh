#!/usr/bin/env bash
# Checks the Debian package as a user's system would take it: lintian finds no
# error or warning, the control fields are those of the project, and the
# program unpacked from it writes the expected bytes for a sample run.
#
#   deb_package.sh DEB VERSION CASE_DIR
#
# CASE_DIR is an end-to-end case with Adat.txt and the stdout it gives.
set -u
deb=$(realpath "$1")
version=$2
case_dir=$(realpath "$3")
failed=0

# lintian's own exit status counts errors only; warnings must not pass either.
tags=$(lintian --fail-on error,warning "$deb" 2>&1)
status=$?
[ -n "$tags" ] && echo "$tags"
[ $status = 0 ] || { echo "lintian exit status $status"; failed=1; }

field() { dpkg-deb -f "$deb" "$1"; }
expect() {
    [ "$(field "$1")" = "$2" ] || { echo "control field $1 is '$(field "$1")', expected '$2'"; failed=1; }
}
dpkg-deb -I "$deb"
expect Package erosodes
expect Version "$version"
expect Architecture "$(dpkg --print-architecture)"
expect Section utils
expect Maintainer "The erosodes authors <erosodes@example.org>"
grep -q 'libc6' <<<"$(field Depends)" || { echo "Depends names no libc6: $(field Depends)"; failed=1; }

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/erosodes usr/share/man/man1/erosodes.1.gz usr/share/doc/erosodes/README \
    usr/share/doc/erosodes/changelog.gz usr/share/doc/erosodes/copyright; do
    [ -f "$work/root/$f" ] || { echo "missing: /$f"; failed=1; }
done
mkdir "$work/run"
cp "$case_dir/Adat.txt" "$work/run/"
(cd "$work/run" && "$work/root/usr/bin/erosodes" >out 2>err)
status=$?
[ $status = 0 ] || { echo "the unpacked program exited with status $status"; failed=1; }
cmp -s "$work/run/out" "$case_dir/stdout" || { echo "standard output differs:"; diff "$case_dir/stdout" "$work/run/out"; failed=1; }
[ -s "$work/run/err" ] && { echo "standard error:"; cat "$work/run/err"; failed=1; }
exit $failed

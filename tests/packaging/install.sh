#!/usr/bin/env bash
# `cmake --install` puts in place what the README says it installs: the
# program and its companion, their manual pages, the README, the licence and the sample beside it,
# in folders made rwxr-xr-x, the prefix among them, under any umask.
#
#   install.sh BUILD_DIR WORK_DIR
set -u
[ $# = 2 ] || { echo "usage: install.sh BUILD_DIR WORK_DIR" >&2; exit 2; }
work=$(realpath -m "$2")
rm -rf "$work"
# A prefix two folders deep that is not there yet.
prefix=$work/new/prefix
(umask 077 && cmake --install "$1" --prefix "$prefix" >/dev/null) || exit 1
failed=0
for file in bin/erosodes bin/erosodes-csv share/man/man1/erosodes.1 share/man/man1/erosodes-csv.1 share/doc/erosodes/README.md share/doc/erosodes/LICENSE \
    share/doc/erosodes/examples/Adat.txt; do
    [ -f "$prefix/$file" ] || { echo "not installed: $file"; failed=1; }
done
modes=$(find "$work/new" -type d ! -perm 755 -printf '%M %P\n')
[ -z "$modes" ] || { echo "folders not rwxr-xr-x under umask 077:"; echo "$modes"; failed=1; }
[ $failed = 0 ] && echo "installed: the programs, the manual pages, the README, the licence and the sample, in rwxr-xr-x folders"
exit $failed

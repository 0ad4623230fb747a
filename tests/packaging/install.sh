#!/usr/bin/env bash
# `cmake --install` puts in place what the README says it installs: the
# program, its manual page, the README, the licence and the sample beside it.
#
#   install.sh BUILD_DIR WORK_DIR
set -u
[ $# = 2 ] || { echo "usage: install.sh BUILD_DIR WORK_DIR" >&2; exit 2; }
prefix=$(realpath -m "$2")
rm -rf "$prefix"
cmake --install "$1" --prefix "$prefix" >/dev/null || exit 1
failed=0
for file in bin/erosodes share/man/man1/erosodes.1 share/doc/erosodes/README.md share/doc/erosodes/LICENSE \
    share/doc/erosodes/examples/Adat.txt; do
    [ -f "$prefix/$file" ] || { echo "not installed: $file"; failed=1; }
done
[ $failed = 0 ] && echo "installed: the program, the manual page, the README, the licence and the sample"
exit $failed

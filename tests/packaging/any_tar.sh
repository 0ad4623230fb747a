#!/usr/bin/env bash
# The .tar.gz is the same bytes, owned by root, with a tar other than GNU's
# first on PATH (bsdtar where installed, else one that refuses GNU's
# options): GNU tar is found where the system keeps it.
#
#   any_tar.sh BUILD_DIR WORK_DIR
set -u
. "$(dirname "${BASH_SOURCE[0]}")/private_tmp.sh"
[ $# = 2 ] || { echo "usage: any_tar.sh BUILD_DIR WORK_DIR" >&2; exit 2; }
build=$(realpath "$1")
work=$(realpath -m "$2")
rm -rf "$work"
mkdir -p "$work/bin" "$work/gnu" "$work/other"
if command -v bsdtar >/dev/null; then
    ln -s "$(command -v bsdtar)" "$work/bin/tar"
else
    printf '#!/bin/sh\necho "tar (not GNU) 1.0"\nexit 1\n' >"$work/bin/tar"
    chmod +x "$work/bin/tar"
fi
failed=0
cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$work/gnu" >"$work/gnu.log" 2>&1 ||
    { echo "no package with GNU tar:"; tail -n 20 "$work/gnu.log"; exit 1; }
PATH=$work/bin:$PATH cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$work/other" >"$work/other.log" 2>&1 ||
    { echo "no package with $(readlink -f "$work/bin/tar") first on PATH:"; tail -n 20 "$work/other.log"; exit 1; }
gnu=$(find "$work/gnu" -maxdepth 1 -name '*.tar.gz')
other=$(find "$work/other" -maxdepth 1 -name '*.tar.gz')
cmp "$gnu" "$other" || { echo "other bytes with another tar first on PATH"; failed=1; }
owners=$(tar -tvzf "$other" | awk '{ print $2 }' | sort -u)
case $owners in root/root | 0/0) ;; *) echo "owners: $owners"; failed=1 ;; esac
[ $failed = 0 ] && echo "with $(readlink -f "$work/bin/tar") first on PATH, the same bytes, owned by root"
exit $failed

#!/usr/bin/env bash
# A data file that the system fails to read part way is an error, not the end
# of the data: the program says so on standard error and ends with status 1.
#
#   read_error_mid_file.sh SHIM -- COMMAND...
#
# SHIM is a library preloaded into the program that fails every read of
# Adat.txt after the first.
set -u
shim=$1
shift
[ "${1:-}" = -- ] && shift

. "$(dirname "${BASH_SOURCE[0]}")/work_folder.sh"
# The first read takes the opening numbers; the next value lies past it.
{ printf '5 4'; printf '%*s' 100000 ''; printf '3 2 1\n'; } >Adat.txt

# LD_PRELOAD is a list split at spaces and colons, so the library goes in by
# its name alone, found through LD_LIBRARY_PATH, which splits at colons
# only; a colon in the working folder's path is no place to find it.
case $PWD in
    *:*) echo "skipped: the working folder $PWD holds a colon, which LD_LIBRARY_PATH cannot take"; exit 77 ;;
esac
cp "$shim" fail_reads_erosodes_test.so || exit 2
LD_LIBRARY_PATH=$PWD${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} LD_PRELOAD=fail_reads_erosodes_test.so "$@" >out 2>err
status=$?

failed=0
[ "$status" = 1 ] || { echo "exit status $status, expected 1"; failed=1; }
[ "$(cat err)" = "Olvasasi hiba" ] || { echo "standard error:"; od -c err; failed=1; }
[ "$(cat out)" = "Hello world!" ] || { echo "standard output:"; od -c out; failed=1; }
exit $failed

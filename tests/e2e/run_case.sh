#!/usr/bin/env bash
# Runs the program once in a fresh working directory and compares its standard
# output, standard error and exit status with a case's expectations, byte for byte.
#
#   run_case.sh [--crlf] CASE_DIR -- COMMAND...
#
# COMMAND is the program, with an emulator before it if it needs one. With
# --crlf every line written must end in CR LF, as Windows writes text; the CRs
# are then dropped before comparing.
# A case folder holds:
#   Adat.txt   the data file (or folder) put in the working directory; none if absent
#   stdout     the exact standard output (not kept when stdout_to is set)
#   stderr     the exact standard error; empty if absent
#   status     the exit status; 0 if absent
#   stdout_to  "full" runs with standard output on /dev/full, "closed" with it closed
#   args       arguments to pass, one a line
set -u

. "$(dirname "${BASH_SOURCE[0]}")/compare.sh"
case_arguments "$@"

. "$(dirname "${BASH_SOURCE[0]}")/work_folder.sh"

[ -e "$case_dir/Adat.txt" ] && cp -R "$case_dir/Adat.txt" .
args=()
[ -f "$case_dir/args" ] && mapfile -t args <"$case_dir/args"
stdout_to=
[ -f "$case_dir/stdout_to" ] && stdout_to=$(<"$case_dir/stdout_to")

case $stdout_to in
    "") "${command[@]}" "${args[@]}" >out 2>err ;;
    full) "${command[@]}" "${args[@]}" >/dev/full 2>err ;;
    closed) "${command[@]}" "${args[@]}" >&- 2>err ;;
    *) echo "unknown stdout_to: $stdout_to" >&2; exit 2 ;;
esac
status=$?

failed=0
[ $crlf = 1 ] && crlf_lines out err

[ -f "$case_dir/stderr" ] && expected_err=$case_dir/stderr || expected_err=/dev/null
compare "standard error" "$expected_err" err
if [ -z "$stdout_to" ]; then
    compare "standard output" "$case_dir/stdout" out
fi
expect_status "$status" "$case_dir"
exit $failed

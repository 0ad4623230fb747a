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

crlf=0
[ "${1:-}" = --crlf ] && { crlf=1; shift; }
case_dir=$(cd "${1:-}" && pwd) || exit 2
shift
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "usage: run_case.sh [--crlf] CASE_DIR -- COMMAND..." >&2; exit 2; }

. "$(dirname "${BASH_SOURCE[0]}")/work_folder.sh"

[ -e "$case_dir/Adat.txt" ] && cp -R "$case_dir/Adat.txt" .
args=()
[ -f "$case_dir/args" ] && mapfile -t args <"$case_dir/args"
stdout_to=
[ -f "$case_dir/stdout_to" ] && stdout_to=$(<"$case_dir/stdout_to")

case $stdout_to in
    "") "$@" "${args[@]}" >out 2>err ;;
    full) "$@" "${args[@]}" >/dev/full 2>err ;;
    closed) "$@" "${args[@]}" >&- 2>err ;;
    *) echo "unknown stdout_to: $stdout_to" >&2; exit 2 ;;
esac
status=$?

failed=0
if [ $crlf = 1 ]; then
    for f in out err; do
        [ -f $f ] || continue
        # Every line must end in CR LF. A last line with no line end at all
        # shows in the comparison below.
        if grep -qv $'\r$' $f; then
            echo "--- a line of $f does not end in CR LF:"
            od -c $f
            failed=1
        fi
        sed -i 's/\r$//' $f
    done
fi

# Shows both sides with every byte visible, so a missing line end or a stray
# carriage return cannot hide.
compare() {
    local name=$1 expected=$2 actual=$3
    if ! cmp -s "$expected" "$actual"; then
        echo "--- $name differs; expected:"
        od -c "$expected"
        echo "--- got:"
        od -c "$actual"
        failed=1
    fi
}

[ -f "$case_dir/stderr" ] && expected_err=$case_dir/stderr || expected_err=/dev/null
compare "standard error" "$expected_err" err
if [ -z "$stdout_to" ]; then
    compare "standard output" "$case_dir/stdout" out
fi
expected_status=0
[ -f "$case_dir/status" ] && expected_status=$(<"$case_dir/status")
if [ "$status" != "$expected_status" ]; then
    echo "--- exit status $status, expected $expected_status"
    failed=1
fi
exit $failed

#!/usr/bin/env bash
# A reader of the pipe that goes early, with SIGPIPE at its default as a
# shell leaves it, ends the program by the signal: bash's PIPESTATUS shows
# 141 when the output outruns the pipe (300,000 values), and 0 when it fits
# in the pipe before the reader goes, as the README says.
#
#   pipe_closed_early_status.sh -- COMMAND...
set -u
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "usage: pipe_closed_early_status.sh -- COMMAND..." >&2; exit 2; }

. "$(dirname "${BASH_SOURCE[0]}")/work_folder.sh"
failed=0
# status COUNT: the program's status in a pipeline to head, on COUNT
# falling values.
status() {
    seq "$1" -1 1 >Adat.txt
    bash -c 'trap - PIPE; "$@" | head -n 1 >/dev/null; echo "${PIPESTATUS[0]}"' status "${program[@]}"
}
program=("$@")
long=$(status 300000)
[ "$long" = 141 ] || { echo "status $long after head on 300,000 values, expected 141"; failed=1; }
short=$(status 5)
[ "$short" = 0 ] || { echo "status $short after head on 5 values, expected 0"; failed=1; }
[ $failed = 0 ] && echo "PIPESTATUS shows 141 on a long file and 0 on a short one"
exit $failed

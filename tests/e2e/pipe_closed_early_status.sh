#!/usr/bin/env bash
# A reader of the pipe that goes early, with SIGPIPE at its default as a
# shell leaves it, ends the program by the signal: bash's PIPESTATUS shows
# 141 when the output outruns the pipe (300,000 values), as the README says.
# Output that fits in the pipe gives 0 or 141, as the race between the two
# falls (under qemu the reader often goes first), so it is not checked.
#
#   pipe_closed_early_status.sh -- COMMAND...
set -u
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "usage: pipe_closed_early_status.sh -- COMMAND..." >&2; exit 2; }

. "$(dirname "${BASH_SOURCE[0]}")/work_folder.sh"
seq 300000 -1 1 >Adat.txt
# A shell cannot undo a SIGPIPE ignored before it started; env can.
status=$(bash -c 'env --default-signal=PIPE "$@" | head -n 1 >/dev/null; echo "${PIPESTATUS[0]}"' status "$@")
[ "$status" = 141 ] || { echo "status $status after head on 300,000 values, expected 141"; exit 1; }
echo "PIPESTATUS shows 141 on a long file"

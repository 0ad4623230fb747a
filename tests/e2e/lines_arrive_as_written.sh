#!/usr/bin/env bash
# Each line must reach a reader as soon as it is written, not when the program
# ends: feeds the data through a FIFO a piece at a time and reads every line
# while the program still waits for more input.
#
#   lines_arrive_as_written.sh [--crlf] -- COMMAND...
#
# With --crlf every line must end in CR LF, as Windows writes text.
set -u
crlf=0
[ "${1:-}" = --crlf ] && { crlf=1; shift; }
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "usage: lines_arrive_as_written.sh [--crlf] -- COMMAND..." >&2; exit 2; }

. "$(dirname "${BASH_SOURCE[0]}")/work_folder.sh"
fifo_data
exec 4< <(exec 3>&-; "$@" 2>err; echo "exit $?")

failed=0
expect() {
    local line
    if ! IFS= read -r -t 10 line <&4; then
        echo "no line within 10 s; expected '$1' ($2)"
        exit 1
    fi
    if [ $crlf = 1 ] && [ "${line%$'\r'}" = "$line" ] && [ "${1#exit }" = "$1" ]; then
        echo "'$line' does not end in CR LF"
        failed=1
    fi
    line=${line%$'\r'}
    if [ "$line" != "$1" ]; then
        echo "got '$line', expected '$1' ($2)"
        failed=1
    fi
}

expect "Hello world!" "the greeting comes before any data is read"
printf '1 2 3 ' >&3
expect "2,3" "the trace line comes while the program waits for the next value"
printf '4 ' >&3
expect "3,4" "and so does the next"
exec 3>&-
expect "4,4" "the end of the data"
expect "3 napig erosodott a kubrav" "the result"
expect "exit 0" "the exit status"
exit $failed

#!/usr/bin/env bash
# A write that fails ends the run at once: with SIGPIPE ignored, as shells and
# supervisors often run programs, a reader of the output that goes away makes
# the next write fail with EPIPE. The program must then say so and end with
# status 1 without reading on. The data file is a FIFO whose writer holds the
# rest of the data back until the program has ended, or 10 s have passed.
#
#   write_error_ends_the_run.sh -- COMMAND...
set -u
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "usage: write_error_ends_the_run.sh -- COMMAND..." >&2; exit 2; }

. "$(dirname "${BASH_SOURCE[0]}")/work_folder.sh"
fifo_data
printf '5 4 3 ' >&3

# The program's standard output is a pipe whose reader takes the greeting and
# the first trace line, then closes its end.
mkfifo out
(
    trap '' PIPE
    exec 3>&-
    "$@" >out 2>err
    echo $? >status
) &
program=$!
exec 5<out
IFS= read -r -t 10 line <&5 || { echo "no greeting within 10 s"; exit 1; }
IFS= read -r -t 10 line <&5 || { echo "no trace line within 10 s"; exit 1; }
exec 5<&-
# The next value makes the program write to the closed pipe.
printf '2 ' >&3

for _ in $(seq 100); do
    [ -f status ] && break
    sleep 0.1
done
if [ ! -f status ]; then
    echo "the program did not end within 10 s of its write failing: it waits for more data"
    exec 3>&-
    wait $program
    exit 1
fi
exec 3>&-
wait $program

failed=0
[ "$(cat status)" = 1 ] || { echo "exit status $(cat status), expected 1"; failed=1; }
[ "$(cat err)" = "Irasi hiba" ] || { echo "standard error:"; od -c err; failed=1; }
exit $failed

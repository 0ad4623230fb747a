# Sourced by the scripts of named checks (output.sh, memory.sh,
# windows_output.sh), each run as
#
#   SCRIPT CHECK [ARG...] -- COMMAND...
#
# CHECK names one of its functions, ARG... (in given) is what the script
# takes beside the command, and COMMAND is the program, with an emulator
# before it where it needs one. The check runs in a fresh working folder
# that holds prices.csv; fail says what went wrong, and run_check ends the
# script: 77 (skipped) where the check returned it, its own status where it
# could not run (2), else 1 where anything failed.
check=${1:?usage: SCRIPT CHECK [ARG...] -- COMMAND...}
shift
given=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    given+=("$1")
    shift
done
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "usage: $(basename "$0") CHECK [ARG...] -- COMMAND..." >&2; exit 2; }
command=("$@")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../e2e/work_folder.sh"

failed=0
fail() { echo "--- $*"; failed=1; }
no_parts() { [ -z "$(find . -name '*.part')" ] || fail "left behind: $(find . -name '*.part')"; }
printf 'Date,Close\n2024-01-02,401.25\n2024-01-03,400.5\n' >prices.csv

run_check() {
    "$check"
    local status=$?
    [ $status = 77 ] && { echo "skipped: $check cannot run here"; exit 77; }
    [ $status = 0 ] || [ $status = 1 ] || exit $status
    exit $failed
}

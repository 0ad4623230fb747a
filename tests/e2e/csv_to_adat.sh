#!/usr/bin/env bash
# The README's commands that make Adat.txt from a CSV file with dates work as
# written: each awk line of its section on CSV files runs on a small CSV file,
# comma-separated with CR LF line ends or, where the line splits at
# semicolons, semicolon-separated with decimal commas, and the program then
# reads what it wrote. Both files hold the same values, so both runs print
# csv/stdout.
#
#   csv_to_adat.sh README -- COMMAND...
set -u
readme=$(realpath "${1:-}") || exit 2
shift
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "usage: csv_to_adat.sh README -- COMMAND..." >&2; exit 2; }
fixtures=$(cd "$(dirname "${BASH_SOURCE[0]}")/csv" && pwd)

. "$(dirname "${BASH_SOURCE[0]}")/work_folder.sh"

# The section's lines that start with awk.
mapfile -t commands < <(sed -n '/^## From a CSV file/,/^## [^F]/p' "$readme" | grep '^awk ')
[ ${#commands[@]} -ge 2 ] || { echo "the README's CSV section has ${#commands[@]} awk commands, not 2"; exit 1; }
failed=0
for command in "${commands[@]}"; do
    case $command in
        *"-F';'"*) cp "$fixtures/prices_decimal_comma.csv" prices.csv ;;
        *) cp "$fixtures/prices.csv" prices.csv ;;
    esac
    rm -f Adat.txt
    bash -c "$command" || { echo "failed: $command"; failed=1; continue; }
    "$@" >out 2>err
    status=$?
    if [ $status != 0 ] || [ -s err ] || ! cmp -s out "$fixtures/stdout"; then
        echo "after: $command"
        echo "status $status, standard error:"; cat err
        echo "standard output (< got, > expected):"; diff out "$fixtures/stdout"
        failed=1
    else
        echo "ok: $command"
    fi
done
exit $failed

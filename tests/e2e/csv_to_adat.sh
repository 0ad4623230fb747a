#!/usr/bin/env bash
# The README's way from a CSV file to Adat.txt works as written, with every
# awk found here (mawk, gawk, BSD awk, busybox): its program is saved as its
# first command says, and each of its awk lines runs on small CSV files,
# separated by commas with full stops in the numbers or, where the line
# splits at semicolons, by semicolons with decimal commas: plain with CR LF
# line ends, and with a UTF-8 mark, CR LF, quoted fields and thousands
# separators. The program then reads what it wrote: the plain files give
# csv/stdout, those with thousands csv/stdout_thousands. A value it cannot
# read stops it with status 1 and the line named, and Adat.txt is left as
# it was.
#
#   csv_to_adat.sh README -- COMMAND...
set -u
readme=$(realpath "${1:-}") || exit 2
shift
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "usage: csv_to_adat.sh README -- COMMAND..." >&2; exit 2; }
fixtures=$(cd "$(dirname "${BASH_SOURCE[0]}")/csv" && pwd)

. "$(dirname "${BASH_SOURCE[0]}")/work_folder.sh"

section=$(sed -n '/^## From a CSV file/,/^## [^F]/p' "$readme")
# The command that saves the program: from its cat line to its end marker.
sed -n "/^cat > csv_to_adat.awk <<'END'\$/,/^END\$/p" <<<"$section" >save.sh
bash save.sh && [ -s csv_to_adat.awk ] || { echo "the README's section does not save csv_to_adat.awk"; exit 1; }
mapfile -t commands < <(grep '^awk ' <<<"$section")
[ ${#commands[@]} -ge 2 ] || { echo "the README's CSV section has ${#commands[@]} awk commands, not 2"; exit 1; }
awks=()
for tool in mawk gawk original-awk "busybox awk"; do
    command -v "${tool%% *}" >/dev/null && awks+=("$tool")
done
[ ${#awks[@]} -gt 0 ] || { echo "no awk found"; exit 1; }

failed=0
# run AWK COMMAND CSV EXPECTED: the command on the file as prices.csv, then
# the program on what it wrote.
run() {
    cp "$fixtures/$3" prices.csv
    rm -f Adat.txt
    bash -c "${2/#awk/$1}" || { echo "$1 failed on $3: $2"; failed=1; return; }
    "${program[@]}" >out 2>err
    local status=$?
    if [ $status != 0 ] || [ -s err ] || ! cmp -s out "$fixtures/$4"; then
        echo "$1, $3, after: $2"
        echo "status $status, standard error:"; cat err
        echo "standard output (< got, > expected):"; diff out "$fixtures/$4"
        failed=1
    else
        echo "ok: $1 on $3: $2"
    fi
}
program=("$@")
for tool in "${awks[@]}"; do
    for command in "${commands[@]}"; do
        case $command in
            *"sep=';'"*) run "$tool" "$command" prices_decimal_comma.csv stdout
                         run "$tool" "$command" prices_thousands_decimal_comma.csv stdout_thousands ;;
            *) run "$tool" "$command" prices.csv stdout
               run "$tool" "$command" prices_thousands.csv stdout_thousands ;;
        esac
    done
    # "400,5" in a file separated by commas is no number in its convention.
    cp "$fixtures/value_it_cannot_read.csv" prices.csv
    echo "kept" >Adat.txt
    if bash -c "${commands[0]/#awk/$tool}" 2>err; then
        echo "$tool read value_it_cannot_read.csv without a word"; failed=1
    elif ! grep -qF 'prices.csv, line 3: cannot read the value "400,5" in column 3' err || [ "$(cat Adat.txt)" != kept ]; then
        echo "$tool on value_it_cannot_read.csv: standard error:"; cat err; echo "Adat.txt:"; cat Adat.txt; failed=1
    else
        echo "ok: $tool stops at line 3 of value_it_cannot_read.csv, Adat.txt untouched"
    fi
done
exit $failed

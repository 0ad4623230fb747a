#!/usr/bin/env bash
# Runs erosodes-csv once in a fresh working folder on a case's files and
# compares what it wrote, byte for byte.
#
#   run_case.sh [--crlf] CASE_DIR -- COMMAND...
#
# COMMAND is the program, with an emulator before it if it needs one. With
# --crlf every line written must end in CR LF, as Windows writes text; the
# CRs are then dropped before comparing.
# A case folder holds the input files, copied into the working folder, and:
#   args      the arguments, one a line
#   expected  the Adat.txt written (or the file --output names); where it is
#             absent the run must leave Adat.txt as it was
#   stderr    the exact standard error; empty if absent
#   stdout    the exact standard output; empty if absent
#   status    the exit status; 0 if absent
#   rename    a file's name, then the name it is given in the working
#             folder, on the next line: names past ASCII, which the sources
#             keep out of their own names
#   advice    for a refusal, the options its message names, one a line: each
#             must be named in the message (its value too, where the message
#             gives one), and the case runs again with them added, which
#             must write advice.expected with status 0
# Where Windows differs (its code page read by default), NAME.windows is
# taken for NAME under --crlf.
set -u

. "$(dirname "${BASH_SOURCE[0]}")/../e2e/compare.sh"
case_arguments "$@"

. "$(dirname "${BASH_SOURCE[0]}")/../e2e/work_folder.sh"

for file in "$case_dir"/*; do
    case $(basename "$file") in
        args | expected | stderr | stdout | status | rename | advice | advice.expected | *.windows) ;;
        *) cp -R "$file" . ;;
    esac
done
if [ -f "$case_dir/rename" ]; then
    { read -r from && read -r to; } <"$case_dir/rename" && mv "$from" "$to" || exit 2
fi
# The case's file NAME, or NAME.windows where Windows has its own.
case_file() {
    if [ $crlf = 1 ] && [ -e "$case_dir/$1.windows" ]; then
        echo "$case_dir/$1.windows"
    else
        echo "$case_dir/$1"
    fi
}

args=()
[ -f "$case_dir/args" ] && mapfile -t args <"$case_dir/args"
# The output's name: what --output or -o names, else Adat.txt.
output=Adat.txt
for ((i = 0; i < ${#args[@]}; i++)); do
    case ${args[i]} in
        --output=*) output=${args[i]#--output=} ;;
        -o | --output) output=${args[i + 1]} ;;
    esac
done
# What was there before, which a failed run must leave.
[ "$output" = - ] || echo "kept" >"$output"

"${command[@]}" "${args[@]}" >out 2>err
status=$?

failed=0
if [ $crlf = 1 ]; then
    written=()
    [ -f "$(case_file expected)" ] && written=("$output")
    crlf_lines out err "${written[@]}"
fi

expected_or_empty() { [ -f "$(case_file "$1")" ] && case_file "$1" || echo /dev/null; }
compare "standard error" "$(expected_or_empty stderr)" err
compare "standard output" "$(expected_or_empty stdout)" out
if [ "$output" = - ]; then
    :
elif [ -f "$(case_file expected)" ]; then
    compare "$output" "$(case_file expected)" "$output"
else
    echo "kept" >kept
    compare "$output, which must be left as it was," kept "$output"
fi
parts=$(find . -name '*.part')
[ -z "$parts" ] || { echo "--- left behind: $parts"; failed=1; }
expect_status "$status" "$(dirname "$(case_file status)")" "$(basename "$(case_file status)")"

# The advice a refusal gives, followed.
if [ -f "$case_dir/advice" ] && [ "$status" != 0 ]; then
    mapfile -t advice <"$case_dir/advice"
    for option in "${advice[@]}"; do
        grep -qF -- "$option" err || grep -qF -- "${option%%=*} " err || grep -qF -- "${option%%=*};" err ||
            { echo "--- the message does not name $option"; failed=1; }
    done
    "${command[@]}" "${args[@]}" "${advice[@]}" >out 2>err
    status=$?
    [ $crlf = 1 ] && crlf_lines "$output"
    compare "$output, with ${advice[*]}," "$case_dir/advice.expected" "$output"
    [ $status = 0 ] || { echo "--- with ${advice[*]}: exit status $status"; cat err; failed=1; }
fi
exit $failed

# Sourced by the scripts that run a case: how they take their arguments,
# and the checks they share, each of which sets failed=1 when it fails.

# case_arguments [--crlf] CASE_DIR -- COMMAND...: sets crlf (1 with
# --crlf), case_dir (the case's folder, absolute) and command.
case_arguments() {
    crlf=0
    [ "${1:-}" = --crlf ] && { crlf=1; shift; }
    case_dir=$(cd "${1:-}" && pwd) || exit 2
    shift
    [ "${1:-}" = -- ] && shift
    [ $# -gt 0 ] || { echo "usage: run_case.sh [--crlf] CASE_DIR -- COMMAND..." >&2; exit 2; }
    command=("$@")
}

# crlf_lines FILE...: every line of each file that holds any ends in CR LF,
# as Windows writes text; the CRs are then dropped. A last line with no line
# end at all shows in the comparison that follows.
crlf_lines() {
    local f
    for f in "$@"; do
        [ -s "$f" ] || continue
        if grep -qv $'\r$' "$f"; then
            echo "--- a line of $f does not end in CR LF:"
            od -c "$f"
            failed=1
        fi
        sed -i 's/\r$//' "$f"
    done
}

# compare NAME EXPECTED ACTUAL: shows both sides with every byte visible,
# so that a missing line end or a stray carriage return cannot hide.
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

# expect_status STATUS CASE_DIR [FILE]: the status the case's file status
# (or FILE) gives, or 0.
expect_status() {
    local expected=0 file=${3:-status}
    [ -f "$2/$file" ] && expected=$(<"$2/$file")
    if [ "$1" != "$expected" ]; then
        echo "--- exit status $1, expected $expected"
        failed=1
    fi
}

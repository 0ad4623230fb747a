#!/usr/bin/env bash
# What erosodes-csv takes: memory within twice the input and 16 MiB, a
# message and status 1 past what it may use, never an abort, and the
# output left as it was.
#
#   memory.sh CHECK -- COMMAND...
set -u
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
python=$(command -v python3) || { echo "skipped: python3 not found"; exit 77; }

# A million rows of prices, 48 MB, through a pipe: peak resident memory at
# most twice the input and 16 MiB.
within_twice_the_input() {
    [ -x /usr/bin/time ] || { echo "skipped: GNU time not found"; return 77; }
    "$python" "$here/large.py" 48 >prices.csv 2>rows || return 2
    local bytes kib bound
    bytes=$(stat -c %s prices.csv)
    /usr/bin/time -f %M -o peak "${command[@]}" -q -c Close prices.csv || fail "status $?"
    kib=$(tail -n 1 peak)
    bound=$(((2 * bytes + 16 * 1048576) / 1024))
    echo "peak resident memory $kib KiB for $bytes bytes; the bound is $bound KiB"
    [ "$kib" -le "$bound" ] || fail "peak $kib KiB is past $bound KiB"
    [ "$(wc -l <Adat.txt)" = "$(cut -d' ' -f1 rows)" ] || fail "not every row written"
}

# An endless input under a limit of 256 MiB of address space: a message, not an abort.
past_its_memory_a_message() {
    echo kept >Adat.txt
    (ulimit -v 262144 && yes 401.25 | "${command[@]}" - >out 2>err)
    local status=$?
    [ $status = 1 ] || fail "status $status, expected 1"
    grep -q "out of memory" err || { fail "standard error:"; cat err; }
    [ "$(cat Adat.txt)" = kept ] || fail "Adat.txt changed"
}

# The same input under a limit of address space, then of data, of 256
# MiB: the values stop at half of it, with the program's own message.
the_process_limits_are_followed() {
    for limit in -v -d; do
        echo kept >Adat.txt
        (ulimit $limit 262144 && yes 401.25 | "${command[@]}" - >out 2>err)
        local status=$?
        [ $status = 1 ] || fail "ulimit $limit: status $status, expected 1"
        local kept
        kept=$(sed -n 's/.*out of memory: the values kept reach \([0-9]*\) MiB, what this run may take.*/\1/p' err)
        [ -n "$kept" ] && [ "$kept" -le 128 ] || { fail "ulimit $limit: standard error:"; cat err; }
        [ "$(cat Adat.txt)" = kept ] || fail "ulimit $limit: Adat.txt changed"
    done
}

# NUL bytes without end: no text, said at once.
endless_nul_bytes_stop_at_once() {
    timeout 20 "${command[@]}" /dev/zero >out 2>err
    local status=$?
    [ $status = 1 ] || fail "status $status, expected 1"
    grep -q "NUL byte" err || { fail "standard error:"; cat err; }
}

# 500 MB through a pipe: on 32-bit Windows, with 2 GB of address space.
five_hundred_megabytes() {
    "$python" "$here/large.py" 500 2>rows | "${command[@]}" -q -c Close - || fail "status $?"
    local lines last
    lines=$(wc -l <Adat.txt)
    last=$(tail -n 1 Adat.txt | tr -d '\r')
    [ "$lines $last" = "$(cat rows)" ] || fail "wrote $lines rows ending in $last, expected $(cat rows)"
}

run_check

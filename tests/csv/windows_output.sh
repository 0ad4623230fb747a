#!/usr/bin/env bash
# What erosodes-csv does with what it writes into where Windows differs: a
# file another program holds open, the device NUL, and Ctrl-C while the new
# file is written. Run under wine.
#
#   windows_output.sh CHECK HOLD_OPEN -- COMMAND...
#
# HOLD_OPEN is the program that holds a file open as a spreadsheet does.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
hold=${given[0]:?usage: windows_output.sh CHECK HOLD_OPEN -- COMMAND...}

held_open_is_named() {
    echo kept >Adat.txt
    mkfifo hold
    "${command[@]:0:${#command[@]}-1}" "$hold" Adat.txt <hold >held &
    local holder=$!
    exec 4>hold
    for _ in $(seq 1 500); do
        [ -s held ] && break
        sleep 0.02
    done
    grep -q held held || { fail "the file was not held"; cat held; }
    "${command[@]}" prices.csv >out 2>err
    local status=$?
    exec 4>&-
    wait $holder
    [ $status = 1 ] || fail "status $status"
    grep -q "Adat.txt: cannot write: the file is in use by another program; left as it was" err ||
        { fail "standard error:"; cat err; }
    [ "$(cat Adat.txt)" = kept ] || fail "Adat.txt changed"
    no_parts
}

nul_is_written_into() {
    "${command[@]}" -o NUL prices.csv >out 2>err || fail "status $?: $(cat err)"
    [ -z "$(find . -iname nul)" ] || fail "a file named NUL was made"
}

ctrl_c_removes_the_new_file() {
    python3 "$here/large.py" 200 >big.csv 2>/dev/null || return 77
    echo kept >Adat.txt
    "${command[@]}" -c Close big.csv >out 2>err &
    local run=$!
    for _ in $(seq 1 1000); do
        [ -n "$(find . -name '*.part')" ] && break
        sleep 0.01
    done
    [ -n "$(find . -name '*.part')" ] || fail "the new file was never seen"
    kill -INT $run
    wait $run
    ! grep -q wrote err || fail "the run ended as if whole: $(cat err)"
    [ "$(cat Adat.txt)" = kept ] || fail "Adat.txt changed"
    no_parts
}

run_check

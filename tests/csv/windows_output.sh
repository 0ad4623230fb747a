#!/usr/bin/env bash
# What erosodes-csv does with what it writes into where Windows differs: a
# file another program holds open, the device NUL, Ctrl-C while the new
# file is written, a FIFO, a pipe with no reader and a link to nothing. Run
# under wine.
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
    local status=$?
    [ $status = 1 ] || fail "status $status, expected 1"
    ! grep -q wrote err || fail "the run ended as if whole: $(cat err)"
    grep -q "Adat.txt: cannot write: interrupted; left as it was" err || { fail "standard error:"; cat err; }
    [ "$(cat Adat.txt)" = kept ] || fail "Adat.txt changed"
    no_parts
}

# Wine takes a FIFO's values whether anyone reads them or not, so one named
# is refused; standard output sent to it reaches its reader.
a_fifo_is_refused_and_standard_output_reaches_it() {
    mkfifo fifo
    timeout 20 "${command[@]}" -o fifo prices.csv >out 2>err
    local status=$?
    [ $status = 1 ] || fail "status $status, expected 1"
    grep -q "fifo: cannot write: it is a FIFO, whose reader Windows cannot see: give --output=-" err ||
        { fail "standard error:"; cat err; }
    cat fifo >got &
    timeout 20 "${command[@]}" -q -o - prices.csv >fifo || fail "into the FIFO: status $?"
    wait
    [ "$(tr -d '\r' <got)" = "$(printf '401.25\n400.5')" ] || { fail "the FIFO's reader got:"; od -c got; }
}

# A pipe whose reader has gone: a write error, not "wrote".
a_pipe_with_no_reader_is_a_write_error() {
    { sleep 1 && timeout 20 "${command[@]}" -o - prices.csv 2>err; echo $? >status; } | true
    [ "$(cat status)" = 1 ] || fail "status $(cat status), expected 1"
    grep -q "standard output: cannot write: Broken pipe; what was written is not whole" err ||
        { fail "standard error:"; cat err; }
}

# A link to nothing is refused where its target's folder is missing, as the
# native build refuses it, and where it is there, as Windows cannot see
# where the link leads: the link is not replaced by a file.
a_link_to_nothing_is_refused() {
    ln -s missing/Adat.txt into_missing.txt
    ln -s nowhere.txt dangling.txt
    for link in into_missing.txt dangling.txt; do
        "${command[@]}" -o $link prices.csv >out 2>err
        local status=$?
        [ $status = 1 ] || fail "$link: status $status, expected 1"
        grep -q "$link: cannot write: it is a link to a file that is not there" err || { fail "standard error:"; cat err; }
        [ -L $link ] || fail "$link was replaced"
    done
    no_parts
}

run_check

#!/usr/bin/env bash
# What erosodes-csv does with what it writes into, as GNU tools do: a regular
# file replaced whole keeping its mode, a link's target replaced and the link
# kept, a FIFO or a device written into, other hard links named, the input
# refused as the output, and a failure or a signal leaving things as they
# were, the new file gone.
#
#   output.sh CHECK -- COMMAND...
#
# CHECK names one of the functions below (checks.sh). A check that needs
# root or another user where there is none, or the preloaded library, is
# skipped.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
printf '401.25\n400.5\n' >values
run() { "${command[@]}" "$@" >out 2>err; }
same() { cmp -s "$1" "$2" || { fail "$1 differs from $2:"; od -c "$1" | head -5; }; }
said() { grep -qF -- "$1" err || { fail "standard error does not say \"$1\":"; cat err; }; }
# Another user's run, for what root may do that users may not: the program
# copied into the working folder, which the user may not reach where it was
# built (under umask 077, say), and the input made readable.
as_user() {
    [ "$(id -u)" = 0 ] || return 77
    command -v setpriv >/dev/null || return 77
    local user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    cp "${command[${#command[@]} - 1]}" ./program && chmod 755 "$work" . ./program && chmod 644 prices.csv
    "${user[@]}" test -x ./program || { echo "skipped: another user cannot reach $PWD"; return 77; }
    "${user[@]}" "${command[@]:0:${#command[@]}-1}" ./program "$@" >out 2>err
}

replaced_keeping_its_mode() {
    echo kept >Adat.txt
    chmod 640 Adat.txt
    local before
    before=$(stat -c %i Adat.txt)
    run prices.csv || fail "status $?: $(cat err)"
    same Adat.txt values
    [ "$(stat -c %a Adat.txt)" = 640 ] || fail "mode $(stat -c %a Adat.txt), not 640"
    [ "$(stat -c %i Adat.txt)" != "$before" ] || fail "written in place, not replaced"
    no_parts
}

made_with_the_umask() {
    (umask 027 && run prices.csv) || fail "status $?: $(cat err)"
    [ "$(stat -c %a Adat.txt)" = 640 ] || fail "mode $(stat -c %a Adat.txt), not 640 under umask 027"
}

a_link_keeps_pointing_at_the_new_values() {
    mkdir data
    echo kept >data/real.txt
    ln -s data/real.txt Adat.txt
    ln -s nowhere.txt dangling.txt
    run prices.csv || fail "status $?: $(cat err)"
    [ -L Adat.txt ] || fail "the link was replaced"
    same data/real.txt values
    run -o dangling.txt prices.csv || fail "status $?: $(cat err)"
    [ -L dangling.txt ] || fail "the link to nothing was replaced"
    same nowhere.txt values
}

a_fifo_is_written_into() {
    mkfifo Adat.txt
    cat Adat.txt >got &
    run prices.csv || fail "status $?: $(cat err)"
    wait
    [ -p Adat.txt ] || fail "the FIFO was replaced"
    same got values
}

a_device_is_written_into() {
    local null=/dev/null full=/dev/full
    if [ "$(id -u)" = 0 ]; then
        # Nodes of the test's own, with the numbers of /dev/null and /dev/full.
        mknod null c 1 3 && mknod full c 1 7 && null=null full=full
    fi
    run -o "$null" prices.csv || fail "status $?: $(cat err)"
    [ -c "$null" ] || fail "$null was replaced"
    run -o "$full" prices.csv && fail "a full device written with status 0"
    said "$full: cannot write: No space left on device"
    [ -c "$full" ] || fail "$full was replaced"
    run -o /dev/stdout prices.csv || fail "status $?: $(cat err)"
    same out values
    "${command[@]}" -q -o /dev/stdout prices.csv >redirected || fail "status $?"
    same redirected values
    no_parts
}

other_links_keep_the_old_values_and_are_named() {
    echo kept >Adat.txt
    ln Adat.txt other.txt
    run prices.csv || fail "status $?: $(cat err)"
    same Adat.txt values
    [ "$(cat other.txt)" = kept ] || fail "the other link changed"
    said "; its 1 other link keeps the old values"
}

the_input_is_refused_as_the_output() {
    cp prices.csv before.csv
    ln -s prices.csv link.csv
    for args in "-o prices.csv prices.csv" "-o link.csv prices.csv" "-o prices.csv link.csv"; do
        # shellcheck disable=SC2086
        run $args && fail "$args: status 0"
        said "it is the input file, which it would overwrite"
        same prices.csv before.csv
    done
}

a_read_only_file_is_refused() {
    echo kept >Adat.txt
    chmod 444 Adat.txt
    as_user prices.csv
    local status=$?
    [ $status = 77 ] && return 77
    [ $status = 1 ] || fail "status $status"
    said "Adat.txt: cannot write: Permission denied; left as it was"
    [ "$(cat Adat.txt)" = kept ] || fail "the file changed"
}

a_rename_that_fails_names_its_cause() {
    # Another's file in a sticky folder may be written, not replaced.
    mkdir sticky && chmod 1777 sticky
    echo kept >sticky/Adat.txt && chmod 666 sticky/Adat.txt
    as_user -o sticky/Adat.txt prices.csv
    local status=$?
    [ $status = 77 ] && return 77
    [ $status = 1 ] || fail "status $status"
    said "sticky/Adat.txt: cannot write: Operation not permitted; left as it was"
    [ "$(cat sticky/Adat.txt)" = kept ] || fail "the file changed"
    no_parts
}

a_missing_folder_is_named() {
    run -o missing/Adat.txt prices.csv && fail "status 0"
    said "missing/Adat.txt: cannot write: its folder missing does not exist"
    no_parts
}

a_signal_during_the_write_removes_the_new_file() {
    # SHIM, the preloaded library that raises the signal, is in the environment.
    [ -n "${SHIM:-}" ] || return 77
    case $PWD in *:*) return 77 ;; esac
    cp "$SHIM" signal_erosodes_test.so || return 2
    for signal in INT TERM; do
        echo kept >Adat.txt
        SIGNAL=$signal LD_LIBRARY_PATH=$PWD LD_PRELOAD=signal_erosodes_test.so "${command[@]}" prices.csv >out 2>err
        local status=$?
        local expected=130
        [ $signal = TERM ] && expected=143
        [ $status = $expected ] || fail "SIG$signal: status $status, expected $expected"
        [ "$(cat Adat.txt)" = kept ] || fail "SIG$signal: Adat.txt changed"
        no_parts
    done
}

run_check

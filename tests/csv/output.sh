#!/usr/bin/env bash
# What erosodes-csv does with what it writes into, as GNU tools do: a regular
# file replaced whole keeping its mode, ACL and extended attributes, a link's
# target replaced and the link kept, a FIFO or a device written into, other
# hard links named, the input refused as the output, and a failure or a
# signal leaving things as they were, the new file gone.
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

# The ACL as getfacl shows it (a named user's entry, the mask apart from the
# group's bits) and a user's extended attribute; a file without an ACL
# gets none from its folder's default.
replaced_keeping_its_acl_and_attributes() {
    command -v setfacl >/dev/null && command -v setfattr >/dev/null || { echo "skipped: acl or attr not installed"; return 77; }
    echo kept >Adat.txt
    chmod 640 Adat.txt
    setfacl -m u:1002:rw Adat.txt || { echo "skipped: no ACLs on this file system"; return 77; }
    setfattr -n user.origin -v prices.csv Adat.txt || { echo "skipped: no user attributes on this file system"; return 77; }
    local before
    before=$(getfacl Adat.txt)
    run prices.csv || fail "status $?: $(cat err)"
    same Adat.txt values
    [ "$(getfacl Adat.txt)" = "$before" ] || fail "the ACL changed: $(getfacl Adat.txt)"
    [ "$(getfattr --only-values -n user.origin Adat.txt)" = prices.csv ] || fail "user.origin was not kept"
    [ ! -s err ] || grep -q "^erosodes-csv: wrote" err || fail "standard error: $(cat err)"
    mkdir shared
    setfacl -d -m u:1002:rwx shared
    echo kept >shared/Adat.txt
    setfacl -b shared/Adat.txt
    chmod 640 shared/Adat.txt
    run -o shared/Adat.txt prices.csv || fail "status $?: $(cat err)"
    [ "$(getfacl -c shared/Adat.txt | grep -c .)" = 3 ] || fail "the folder's default ACL was given: $(getfacl shared/Adat.txt)"
    [ "$(stat -c %a shared/Adat.txt)" = 640 ] || fail "mode $(stat -c %a shared/Adat.txt), not 640"
    no_parts
}

# Another's file the user may write but not read: its attribute cannot be
# read, and the run says so.
what_cannot_be_kept_is_said() {
    command -v setfattr >/dev/null || { echo "skipped: attr not installed"; return 77; }
    mkdir open && chmod 777 open
    echo kept >open/Adat.txt && chmod 622 open/Adat.txt
    setfattr -n user.origin -v prices.csv open/Adat.txt || { echo "skipped: no user attributes on this file system"; return 77; }
    as_user -o open/Adat.txt prices.csv
    local status=$?
    [ $status = 77 ] && return 77
    [ $status = 0 ] || fail "status $status: $(cat err)"
    said "open/Adat.txt: replaced without its user.origin (Permission denied)"
    same open/Adat.txt values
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

# By the run's own user, and, where that is root, which may write any file,
# by another user too.
a_read_only_file_is_refused() {
    echo kept >Adat.txt
    chmod 444 Adat.txt
    run prices.csv
    local status=$?
    [ $status = 1 ] || fail "status $status"
    if [ "$(id -u)" = 0 ]; then
        said "Adat.txt: cannot write: Permission denied: the file is read-only; left as it was"
    else
        said "Adat.txt: cannot write: Permission denied; left as it was"
    fi
    [ "$(cat Adat.txt)" = kept ] || fail "the file changed"
    as_user prices.csv
    status=$?
    [ $status = 77 ] && return 0
    [ $status = 1 ] || fail "another user: status $status"
    said "Adat.txt: cannot write: Permission denied; left as it was"
    [ "$(cat Adat.txt)" = kept ] || fail "the file changed"
}

# Closed before the run, its number taken by the input.
a_closed_standard_output_is_named() {
    "${command[@]}" -o /dev/stdout prices.csv >&- 2>err && fail "-o /dev/stdout: status 0"
    said "/dev/stdout: cannot write: standard output is closed; left as it was"
    "${command[@]}" -o - prices.csv >&- 2>err && fail "-o -: status 0"
    said "standard output: cannot write: standard output is closed; nothing written"
}

# A limit on file size fails the write, which says why, and leaves no new
# file for the next run to find.
# Appended with >> to a file that holds values, the new ones would follow
# them: refused, the file as it was; a pipe, or an empty file, is no such.
appending_to_a_file_that_holds_values_is_refused() {
    echo kept >Adat.txt
    "${command[@]}" -o - prices.csv >>Adat.txt 2>err && fail ">> Adat.txt: status 0"
    said "standard output is appended to a file that holds 5 bytes already"
    echo kept >kept
    same Adat.txt kept
    : >empty.txt
    "${command[@]}" -q -o - prices.csv >>empty.txt 2>err || fail ">> an empty file: $(cat err)"
    "${command[@]}" -q -o - prices.csv 2>err | cat >>Adat.txt || fail "| cat >>: $(cat err)"
}

# A workbook comes through a pipe as well as from a file: copied aside to
# be read out of order, the copy gone when the run ends.
a_workbook_through_a_pipe_is_read() {
    cat "$here/cases/ods_column_by_letter/rates.ods" | "${command[@]}" -q -c C -o - - >got 2>err ||
        fail "status $?: $(cat err)"
    printf '1234.5\n12\n' >want
    same got want
}

a_file_size_limit_is_a_write_error() {
    { echo Close; seq 1 10000; } >many.csv
    echo kept >Adat.txt
    (ulimit -f 16 && "${command[@]}" many.csv >out 2>err)
    local status=$?
    [ $status = 1 ] || fail "status $status, expected 1"
    said "Adat.txt: cannot write: File too large; left as it was"
    [ "$(cat Adat.txt)" = kept ] || fail "Adat.txt changed"
    no_parts
    run many.csv || fail "the next run: status $?: $(cat err)"
    [ "$(wc -l <Adat.txt)" = 10000 ] || fail "the next run wrote $(wc -l <Adat.txt) lines"
}

# A name as long as the folder allows, where the new file's name would be
# longer.
the_longest_name_is_written() {
    local most name
    most=$(getconf NAME_MAX .) || return 2
    for length in 250 "$most"; do
        name=$(printf "%${length}s" "" | tr ' ' a)
        echo kept >"$name"
        run -o "$name" prices.csv || fail "$length bytes: status $?: $(cat err)"
        same "$name" values
        run -o "$name" prices.csv || fail "$length bytes, made: status $?: $(cat err)"
        rm "$name"
    done
    no_parts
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

# SHIM, the preloaded library that raises the signal, is in the environment.
signalled() {
    [ -n "${SHIM:-}" ] || return 77
    case $PWD in *:*) return 77 ;; esac
    [ -e signal_erosodes_test.so ] || cp "$SHIM" signal_erosodes_test.so || return 2
    AT=$1 SIGNAL=$2 LD_LIBRARY_PATH=$PWD LD_PRELOAD=signal_erosodes_test.so "${command[@]}" prices.csv >out 2>err
}

# As the values are written and as they are flushed to the disk.
a_signal_during_the_write_removes_the_new_file() {
    for at in write fsync; do
        for signal in INT TERM; do
            echo kept >Adat.txt
            signalled $at $signal
            local status=$?
            [ $status = 77 ] && return 77
            local expected=130
            [ $signal = TERM ] && expected=143
            [ $status = $expected ] || fail "SIG$signal at $at: status $status, expected $expected"
            [ "$(cat Adat.txt)" = kept ] || fail "SIG$signal at $at: Adat.txt changed"
            no_parts
        done
    done
}

# Once the new file is in place the run is done: status 0 and the summary.
a_signal_after_the_rename_ends_the_run_as_done() {
    for signal in INT TERM; do
        echo kept >Adat.txt
        signalled rename $signal
        local status=$?
        [ $status = 77 ] && return 77
        [ $status = 0 ] || fail "SIG$signal: status $status, expected 0"
        said "wrote 2 values"
        same Adat.txt values
        no_parts
    done
}

run_check

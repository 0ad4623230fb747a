#!/usr/bin/env bash
# Starts or stops the one wineserver that a test run shares, with its own wine
# prefix. Without a persistent server, a wine client dies now and then with
# "recvmsg: Connection reset by peer" when the server exits between two runs.
#
#   wine_fixture.sh start|stop
#
# The test properties set the environment (tests/windows/wine.cmake): the
# build tree, EROSODES_WINE_TREE, is reached by the link EROSODES_WINE_LINK
# in a plain folder, made here at the start and removed at the stop, and
# WINEPREFIX lies beneath it. Where wine cannot start, it says why.
set -u
: "${EROSODES_WINE_TREE:?}" "${WINEPREFIX:?}"
export WINEDEBUG=-all
log=$EROSODES_WINE_TREE/wine-start.log
cannot() {
    echo "wine cannot start: $1"
    exit 1
}
case ${1:-} in
    start)
        [ -n "${EROSODES_WINE_LINK:-}" ] ||
            cannot "no folder for its link: TMPDIR, /tmp and /var/tmp are missing or hold more than letters, digits and - + . _ / (give a TMPDIR that does not)"
        link_error=$(ln -sfn "$EROSODES_WINE_TREE" "$EROSODES_WINE_LINK" 2>&1) ||
            cannot "the link $EROSODES_WINE_LINK to the build tree cannot be made: $link_error (configure the tree again, as with cmake $EROSODES_WINE_TREE, to take the TMPDIR of now)"
        mkdir -p "$WINEPREFIX" || cannot "its prefix $WINEPREFIX cannot be made"
        wineserver -p </dev/null >"$log" 2>&1 || { cat "$log"; cannot "wineserver -p failed (above)"; }
        # A new prefix is made on first use; make it now, so that its messages
        # never mix with a program's output. They are shown where it fails.
        if ! wine wineboot --init </dev/null >>"$log" 2>&1; then
            cat "$log"
            cannot "wine wineboot --init failed (above), with the prefix $WINEPREFIX"
        fi
        ;;
    stop)
        wineserver -k || true
        [ -z "${EROSODES_WINE_LINK:-}" ] || rm -f "$EROSODES_WINE_LINK"
        ;;
    *)
        echo "usage: wine_fixture.sh start|stop" >&2
        exit 2
        ;;
esac

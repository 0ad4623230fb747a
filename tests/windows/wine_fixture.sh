#!/usr/bin/env bash
# Starts or stops the one wineserver that a test run shares, with its own wine
# prefix. Without a persistent server, a wine client dies now and then with
# "recvmsg: Connection reset by peer" when the server exits between two runs.
#
#   wine_fixture.sh start|stop
#
# WINEPREFIX names the prefix; the test properties set it.
set -eu
: "${WINEPREFIX:?}"
export WINEDEBUG=-all
case ${1:-} in
    start)
        mkdir -p "$WINEPREFIX"
        wineserver -p </dev/null >/dev/null 2>&1
        # A new prefix is made on first use; make it now, so that its messages
        # never mix with a program's output.
        wine wineboot --init </dev/null >/dev/null 2>&1
        ;;
    stop)
        wineserver -k || true
        ;;
    *)
        echo "usage: wine_fixture.sh start|stop" >&2
        exit 2
        ;;
esac

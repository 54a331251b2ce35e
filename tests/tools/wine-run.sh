#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix, which is made
# once (with a lock, as CTest may start several programs at a time).
#   wine-run.sh [--qtest] PREFIX PROGRAM [ARGUMENT ...]
# With --qtest the program is a Qt Test program: its log, which does not
# reach a pipe from under Wine, goes through a file and is printed after it.
set -eu
qtest=""
if [ "$1" = --qtest ]; then
    qtest=1
    shift
fi
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
(
    flock 9
    if [ ! -f "$prefix/ready" ]; then
        rm -rf "$prefix"
        "$wine" wineboot --init >/dev/null 2>&1
        /usr/lib/wine/wineserver -w
        : > "$prefix/ready"
    fi
) 9> "$prefix.lock"
[ -n "$qtest" ] || exec "$wine" "$@"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$wine" "$@" -o "$log,txt" || status=$?
cat "$log"
exit "$status"

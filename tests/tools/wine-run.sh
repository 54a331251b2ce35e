#!/bin/sh
# Runs a Windows test program under Wine in the build's own prefix, which is
# made once (with a lock, as CTest may start several programs at a time).
#   wine-run.sh PREFIX PROGRAM [ARGUMENT ...]
set -eu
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
exec "$wine" "$@"

#!/bin/sh
# The first start of lorvane.exe under Wine, on a virtual display, writes the
# default settings file byte for byte as the Linux program writes it.
#   first_start.sh LINUX_PROGRAM WINDOWS_PROGRAM PREFIX
set -eu
linux=$1 windows=$2 prefix=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
display=""
cleanup() {
    [ -n "$display" ] && kill "$xvfb" 2>/dev/null
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Waits until FILE exists and has kept its size for half a second.
settled() {
    for _ in $(seq 600); do
        if [ -s "$1" ]; then
            size=$(stat -c %s "$1")
            sleep 0.5
            [ "$(stat -c %s "$1")" = "$size" ] && return 0
        fi
        sleep 0.1
    done
    echo "FAIL: $1 was not written within a minute" >&2
    return 1
}

mkdir "$work/linux" "$work/windows"
cp "$linux" "$work/linux/"
cp "$windows" "$work/windows/"

QT_QPA_PLATFORM=offscreen "$work/linux/$(basename "$linux")" > "$work/linux.log" 2>&1 &
linux_pid=$!
settled "$work/linux/lorvane.ini"
kill "$linux_pid"

for number in $(seq 90 120); do
    [ -e "/tmp/.X$number-lock" ] || { display=":$number"; break; }
done
Xvfb "$display" -screen 0 1024x768x24 > "$work/xvfb.log" 2>&1 &
xvfb=$!
sleep 1
DISPLAY="$display" "$here/../tools/wine-run.sh" "$prefix" "$work/windows/$(basename "$windows")" \
    > "$work/windows.log" 2>&1 &
settled "$work/windows/lorvane.ini"

cmp "$work/linux/lorvane.ini" "$work/windows/lorvane.ini"
echo "lorvane.exe wrote lorvane.ini byte for byte ($(stat -c %s "$work/windows/lorvane.ini") bytes)"

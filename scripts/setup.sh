#!/bin/sh
# Sets Lorvane up on a Debian machine and then starts it or runs the tests.
#   scripts/setup.sh start   install what is missing, build, start the program
#   scripts/setup.sh test    install what is missing, build, run the whole test suite
set -eu

mode=${1:-}
case "$mode" in
start|test) ;;
*) echo "usage: $0 start|test" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

# unpack.exe is cross-built for Windows (MinGW-w64, libarchive and xz from
# Debian's source packages, unpacked by dpkg-dev) and tested under Wine.
packages="build-essential cmake ninja-build qt6-base-dev libgl-dev p7zip-full libarchive-dev
  python3 python3-aiosmtpd fonts-liberation clang-format qtkeychain-qt6-dev libsecret-1-0
  openssl gnome-keyring dbus-daemon g++-mingw-w64-x86-64 dpkg-dev wine64"

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    sudo_cmd=""
    if [ "$(id -u)" -ne 0 ]; then
        # sudo without a password, or one typed at this terminal, will do.
        if ! command -v sudo >/dev/null 2>&1 \
            || ! { sudo -n true 2>/dev/null || { [ -t 0 ] && sudo true; }; }; then
            echo "Lorvane needs these Debian packages, which only root can install:$missing." \
                 "Install them (as root: apt-get install$missing) or run this again as root or with sudo." >&2
            exit 1
        fi
        sudo_cmd="sudo"
    fi
    echo "Installing:$missing"
    $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get update -q
    # shellcheck disable=SC2086
    $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

if [ "$mode" = test ]; then
    export QT_QPA_PLATFORM=offscreen
    exec ctest --test-dir "$build" --output-on-failure
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Lorvane is a desktop program and this machine has no display to show it on."
    exit 1
fi
exec "$build/bin/lorvane"

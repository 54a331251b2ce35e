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
  openssl gnome-keyring dbus-daemon g++-mingw-w64-x86-64 dpkg-dev wine64 xvfb"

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

if [ "$mode" = test ]; then
    # The Windows toolkit (static Qt, 7-Zip) builds once per machine into a shared
    # cache; on a new machine that runs beside the Linux build and tests.
    mkdir -p "$build"
    "$root/cmake/windows/toolkit-cache.sh" > "$build/toolkit-path" 2> "$build/toolkit.log" &
    toolkit_job=$!
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

if [ "$mode" = test ]; then
    export QT_QPA_PLATFORM=offscreen
    linux_status=0
    ctest --test-dir "$build" --output-on-failure || linux_status=$?

    if ! wait "$toolkit_job"; then
        cat "$build/toolkit.log" >&2
        exit 1
    fi
    toolkit=$(cat "$build/toolkit-path")
    # The Windows program folder build/win/ and the zip a user downloads.
    cmake -S "$root" -B "$build/w64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolkit/qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/windows/mingw-w64.cmake" \
        -DLORVANE_TOOLKIT="$toolkit" -DLORVANE_PROGRAM_DIR="$build/win" \
        -DLORVANE_HOST_PROGRAM_DIR="$build/bin" >/dev/null
    cmake --build "$build/w64" -j"$(nproc)"
    windows_status=0
    ctest --test-dir "$build/w64" --output-on-failure || windows_status=$?
    [ "$linux_status" -eq 0 ] && [ "$windows_status" -eq 0 ]
    exit
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Lorvane is a desktop program and this machine has no display to show it on."
    exit 1
fi
exec "$build/bin/lorvane"

#!/bin/sh
# Builds the Windows toolkit once per machine, into a cache that every clone and
# every CI run share: Qt 6 static for MinGW-w64 (Core, Gui, Widgets, Network with
# Schannel, Test) and 7-Zip's console archiver, both from Debian's source
# packages. The folder's name carries a hash of the two build recipes below,
# so a change of options builds anew; a lock keeps two builds from writing it at once, and a
# build that did not finish is started over.
#   toolkit-cache.sh        builds what is missing, prints the toolkit folder
set -eu

here=$(cd "$(dirname "$0")" && pwd)
key=$(sed -n '/^build_qt()/,/^}/p; /^build_7za()/,/^}/p' "$0" | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/lorvane
toolkit="$cache/windows-$key"
mkdir -p "$cache"

log() { echo "toolkit-cache: $*" >&2; }

build_qt() {
    src="$1/qtbase"
    sh "$here/debian-source.sh" qt6-base "$src" "$1/apt"
    # Widget features the program never shows are left out: a shorter build.
    # Debian's source has no wintab headers (tablet events off); with OpenGL off
    # 6.4.2's qwindowswindow.cpp does not compile; Vulkan off and the MinGW find
    # root keep the host's headers out. Host tools come from Debian's own Qt.
    cmake -S "$src" -B "$1/qt-build" -G Ninja \
        -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix \
        -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres \
        -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32 \
        -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_openssl=OFF -DINPUT_openssl=no -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_icu=OFF -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF -DFEATURE_calendarwidget=OFF \
        -DFEATURE_wizard=OFF -DFEATURE_dial=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_splashscreen=OFF \
        -DFEATURE_toolbox=OFF -DFEATURE_fontcombobox=OFF -DFEATURE_keysequenceedit=OFF \
        -DFEATURE_undoview=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_movie=OFF \
        -DFEATURE_systemtrayicon=OFF -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF \
        -DFEATURE_whatsthis=OFF \
        -DCMAKE_INSTALL_PREFIX="$1/qt" > "$1/qt-configure.log" 2>&1
    cmake --build "$1/qt-build" > "$1/qt-build.log" 2>&1
    cmake --install "$1/qt-build" > "$1/qt-install.log" 2>&1
    rm -rf "$1/qt-build" "$src"
}

build_7za() {
    src="$1/7zip"
    sh "$here/debian-source.sh" 7zip "$src" "$1/apt"
    make -C "$src/CPP/7zip/Bundles/Alone" -f makefile.gcc -j"$(nproc)" IS_MINGW=1 \
        CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
        RC=x86_64-w64-mingw32-windres > "$1/7za-build.log" 2>&1
    cp "$(find "$src/CPP/7zip/Bundles/Alone" -name 7za.exe | head -n 1)" "$1/7za.exe.part"
    x86_64-w64-mingw32-strip "$1/7za.exe.part"
    mv "$1/7za.exe.part" "$1/7za.exe"
    rm -rf "$src"
}

(
    flock 9
    if [ ! -f "$toolkit/complete" ]; then
        start=$(date +%s)
        rm -rf "$toolkit"
        mkdir -p "$toolkit"
        log "building 7-Zip for Windows into $toolkit (a few minutes, once per machine)"
        build_7za "$toolkit"
        log "building Qt for Windows into $toolkit (about an hour on two cores, once per machine)"
        build_qt "$toolkit"
        echo "$(( $(date +%s) - start )) s" > "$toolkit/complete"
        log "done in $(cat "$toolkit/complete")"
    fi
) 9> "$cache/windows.lock"
echo "$toolkit"

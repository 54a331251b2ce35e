#!/bin/sh
# Unpacks a series of many empty files with the Linux unpack and with the
# Windows unpack.exe under Wine, and prints the wall time of each.
#   bench/unpack/many_empty_entries.sh [BIN_DIR] [COUNT]
#   (BIN_DIR: the build's bin folder; COUNT: files, 20000 unless given)
set -eu

bin_dir=${1:-$(dirname "$0")/../../build/bin}
count=${2:-20000}
unpack="$bin_dir/unpack"
unpack_exe="$bin_dir/unpack.exe"
sevenzip=$(command -v 7za)
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
for program in "$unpack" "$unpack_exe"; do
    [ -f "$program" ] || { echo "no $program: build first (scripts/setup.sh test)" >&2; exit 2; }
done

work=$(mktemp -d)
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM

mkdir "$work/source"
(cd "$work/source" && seq -f 'empty%06g.txt' 1 "$count" | xargs touch)
(cd "$work/source" && "$sevenzip" a "$work/series/a.7z" . > /dev/null)
mv "$work/series/a.7z" "$work/series/a.7z.001"

# The first call in a new Wine prefix sets it up: not part of the figures.
"$wine" "$unpack_exe" --help > /dev/null 2>&1 || true

seconds() {
    /usr/bin/time -f '%e' -o "$work/time" "$@" > /dev/null 2>&1 < /dev/null
    cat "$work/time"
}

linux_s=$(seconds "$unpack" --to "$work/by-unpack" "$work/series")
[ "$(ls "$work/by-unpack" | wc -l)" -eq "$count" ] || { echo "unpack left files out" >&2; exit 1; }
wine_s=$(seconds "$wine" "$unpack_exe" --to "Z:$work/by-wine" "Z:$work/series")
[ "$(ls "$work/by-wine" | wc -l)" -eq "$count" ] || { echo "unpack.exe left files out" >&2; exit 1; }

echo "series: $count empty files"
printf '%-24s %8s s\n' "unpack (Linux)" "$linux_s" "unpack.exe (under Wine)" "$wine_s"

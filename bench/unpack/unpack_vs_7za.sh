#!/bin/sh
# Unpacks a 500 MB series with the Linux unpack, with "7za x" and with the
# Windows unpack.exe under Wine in the same run, and prints the wall time and
# peak memory of each.
#   bench/unpack/unpack_vs_7za.sh [BIN_DIR]    (BIN_DIR: the build's bin folder)
set -eu

bin_dir=${1:-$(dirname "$0")/../../build/bin}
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

# Mixed data: 300 MB that does not compress, 200 MB of text that does.
mkdir "$work/source"
for n in 1 2 3; do head -c 100M /dev/urandom > "$work/source/random$n.bin"; done
for n in 1 2; do head -c 75M /dev/urandom | base64 | head -c 100M > "$work/source/text$n.txt"; done
(cd "$work/source" && "$sevenzip" a -v50000k "$work/series/a.7z" . > /dev/null)
volumes=$(ls "$work/series" | wc -l)
series_mb=$(du -sm "$work/series" | cut -f1)

# The first call in a new Wine prefix sets it up: not part of the figures.
"$wine" "$unpack_exe" --help > /dev/null 2>&1 || true

# Prints "seconds peak-KB" for one run.
measure() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" > /dev/null 2>&1 < /dev/null
    cat "$work/time"
}

sync
set -- $(measure "$sevenzip" x -y -o"$work/by-7za" "$work/series/a.7z.001")
sevenzip_s=$1 sevenzip_kb=$2
set -- $(measure "$unpack" --to "$work/by-unpack" "$work/series")
unpack_s=$1 unpack_kb=$2
diff -r "$work/by-7za" "$work/by-unpack" > /dev/null || { echo "unpack's result differs" >&2; exit 1; }
rm -rf "$work/by-unpack"
set -- $(measure "$wine" "$unpack_exe" --to "Z:$work/by-wine" "Z:$work/series")
wine_s=$1 wine_kb=$2
diff -r "$work/by-7za" "$work/by-wine" > /dev/null || { echo "unpack.exe's result differs" >&2; exit 1; }

echo "series: 500 MB of files in $volumes volumes, $series_mb MB"
printf '%-24s %8s s %8d KB peak\n' "7za x" "$sevenzip_s" "$sevenzip_kb"
printf '%-24s %8s s %8d KB peak\n' "unpack (Linux)" "$unpack_s" "$unpack_kb"
printf '%-24s %8s s %8d KB peak\n' "unpack.exe (under Wine)" "$wine_s" "$wine_kb"
echo "targets: unpack no slower than 7za x, peak under 65536 KB"

#!/bin/sh
# Unpacks a 500 MB series with unpack.exe and with "7za x" in the same run and
# prints the wall time and peak memory of each.
#   bench/unpack/unpack_vs_7za.sh [BIN_DIR]    (BIN_DIR: the build's bin folder)
set -eu

bin_dir=${1:-$(dirname "$0")/../../build/bin}
unpack="$bin_dir/unpack.exe"
sevenzip=$(command -v 7za)
[ -x "$unpack" ] || { echo "no $unpack: build the unpack_exe target first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# Mixed data: 300 MB that does not compress, 200 MB of text that does.
mkdir "$work/source"
for n in 1 2 3; do head -c 100M /dev/urandom > "$work/source/random$n.bin"; done
for n in 1 2; do head -c 75M /dev/urandom | base64 | head -c 100M > "$work/source/text$n.txt"; done
(cd "$work/source" && "$sevenzip" a -v50000k "$work/series/a.7z" . > /dev/null)
volumes=$(ls "$work/series" | wc -l)
series_mb=$(du -sm "$work/series" | cut -f1)

# Prints "seconds peak-KB" for one run.
measure() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" > /dev/null 2>&1 < /dev/null
    cat "$work/time"
}

sync
set -- $(measure "$sevenzip" x -y -o"$work/by-7za" "$work/series/a.7z.001")
sevenzip_s=$1 sevenzip_kb=$2
set -- $(measure env -u DISPLAY -u WAYLAND_DISPLAY "$unpack" --to "$work/by-unpack" "$work/series")
unpack_s=$1 unpack_kb=$2
diff -r "$work/by-7za" "$work/by-unpack" > /dev/null || { echo "the two results differ" >&2; exit 1; }

echo "series: 500 MB of files in $volumes volumes, $series_mb MB"
printf '%-12s %8s s %8d KB peak\n' "7za x" "$sevenzip_s" "$sevenzip_kb"
printf '%-12s %8s s %8d KB peak\n' "unpack.exe" "$unpack_s" "$unpack_kb"
echo "targets: unpack.exe no slower than 7za x, peak under 65536 KB"

#!/bin/bash
# Delivery benchmark: a 200 MB random file in 10,000 KB volumes sent to a local
# smtp-sink, once by Lorvane's client (bench_delivery_send) and once by curl,
# one call per volume. Loopback only.
# Usage: run_bench.sh [BUILD_DIR] [PART_KB]
set -euo pipefail
build=${1:-$(dirname "$0")/../../build}
part_kb=${2:-10000}
driver=$build/bench/bench_delivery_send
sink=/usr/sbin/smtp-sink
[ -x "$driver" ] || { echo "build bench_delivery_send first" >&2; exit 1; }
[ -x "$sink" ] || { echo "install postfix for $sink" >&2; exit 1; }

scratch=$(mktemp -d)
sink_pid=
cleanup() { [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null; rm -rf "$scratch"; }
trap cleanup EXIT

mkdir -p "$scratch/app/temp"
head -c 200M /dev/urandom > "$scratch/big.bin"
7za a -mx0 "$scratch/app/temp/a.7z" "-v${part_kb}k" "$scratch/big.bin" > /dev/null
printf 'Benchmark series\r\n' > "$scratch/app/message.txt"
head -c 300K /dev/urandom > "$scratch/app/unpack.exe"

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
user=$( [ "$(id -u)" = 0 ] && echo "-u nobody" || true )
$sink $user -c "127.0.0.1:$port" 1000 > /dev/null &
sink_pid=$!
sleep 0.5

volumes=("$scratch"/app/temp/a.7z.*)
echo "series: ${#volumes[@]} volumes of ${part_kb} KB, 200 MB random data"

if [ -x /usr/bin/time ]; then
  /usr/bin/time -f "lorvane: max RSS %M KB (time -v)" "$driver" "127.0.0.1:$port" "$scratch/app/" "$scratch/app/temp/"
else
  "$driver" "127.0.0.1:$port" "$scratch/app/" "$scratch/app/temp/"
fi

bytes=$(cat "${volumes[@]}" | wc -c)
start=$(date +%s.%N)
for volume in "${volumes[@]}"; do
  curl -s "smtp://127.0.0.1:$port" --mail-from bench@example.org --mail-rcpt sink@example.org \
    -H "Subject: Benchmark series" -F "file=@$volume;encoder=base64" -F "file=@$scratch/app/message.txt;encoder=base64"
done
end=$(date +%s.%N)
/usr/bin/python3 -c "import sys; b, s = int(sys.argv[1]), float(sys.argv[3]) - float(sys.argv[2]); print('curl: %.1f MB of volumes in %.2f s = %.1f MB/s' % (b / 1e6, s, b / 1e6 / s))" "$bytes" "$start" "$end"

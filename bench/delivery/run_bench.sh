#!/bin/bash
# Delivery benchmark: a 200 MB random file in 10,000 KB volumes sent to a local
# sink (smtp_sink.py), plain and over STARTTLS with a certificate made here,
# once by Lorvane's client (bench_delivery_send) and once by curl, one call per
# volume. Loopback only.
# Usage: run_bench.sh [BUILD_DIR] [PART_KB]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
part_kb=${2:-10000}
driver=$build/bench/bench_delivery_send
[ -x "$driver" ] || { echo "build bench_delivery_send first" >&2; exit 1; }

scratch=$(mktemp -d)
sink_pid=
cleanup() { [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null; rm -rf "$scratch"; }
trap cleanup EXIT

mkdir -p "$scratch/app/temp"
head -c 200M /dev/urandom > "$scratch/big.bin"
7za a -mx0 "$scratch/app/temp/a.7z" "-v${part_kb}k" "$scratch/big.bin" > /dev/null
printf 'Benchmark series\r\n' > "$scratch/app/message.txt"
head -c 300K /dev/urandom > "$scratch/app/unpack.exe"

# An authority and the sink's certificate for 127.0.0.1, as the tests make them.
(
  cd "$scratch"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key \
    -out ca.pem -days 2 -subj "/CN=Lorvane Bench CA" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2> /dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout sink.key \
    -out sink.csr -subj "/CN=sink" 2> /dev/null
  echo "subjectAltName=IP:127.0.0.1" > sink.ext
  openssl x509 -req -in sink.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -out sink.pem -extfile sink.ext 2> /dev/null
)

coproc SINK { exec /usr/bin/python3 "$here/smtp_sink.py" --tls-cert "$scratch/sink.pem" --tls-key "$scratch/sink.key"; }
sink_pid=$SINK_PID
read -r port <&"${SINK[0]}"

volumes=("$scratch"/app/temp/a.7z.*)
bytes=$(cat "${volumes[@]}" | wc -c)
echo "series: ${#volumes[@]} volumes of ${part_kb} KB, 200 MB random data"

lorvane() { # RELAY [CAFILE]
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "  max RSS %M KB (time -v)" "$driver" "$1" "$scratch/app/" "$scratch/app/temp/" "${@:2}"
  else
    "$driver" "$1" "$scratch/app/" "$scratch/app/temp/" "${@:2}"
  fi
}
lorvane "127.0.0.1:$port"
lorvane "smtp://127.0.0.1:$port" "$scratch/ca.pem"

curl_series() { # LABEL [CURL OPTIONS]
  local start end
  start=$(date +%s.%N)
  for volume in "${volumes[@]}"; do
    curl -s "${@:2}" "smtp://127.0.0.1:$port" --mail-from bench@example.org --mail-rcpt sink@example.org \
      -H "Subject: Benchmark series" -F "file=@$volume;encoder=base64" -F "file=@$scratch/app/message.txt;encoder=base64"
  done
  end=$(date +%s.%N)
  /usr/bin/python3 -c "import sys; b, s = int(sys.argv[2]), float(sys.argv[4]) - float(sys.argv[3]); print('curl %s: %.1f MB of volumes in %.2f s = %.1f MB/s' % (sys.argv[1], b / 1e6, s, b / 1e6 / s))" "$1" "$bytes" "$start" "$end"
}
curl_series plain
curl_series "over TLS" --ssl-reqd --cacert "$scratch/ca.pem"

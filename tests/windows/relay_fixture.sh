#!/bin/sh
# The loopback relay the Windows send test talks to, run on the host: STARTTLS
# required, the login alice:sesame, a certificate for 127.0.0.1 whose
# authority goes into the Wine prefix's trusted roots (Schannel takes its
# roots from the system store there).
#   relay_fixture.sh start DIR PREFIX ADDROOT_EXE    writes DIR/port
#   relay_fixture.sh stop DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
action=$1 dir=$2

if [ "$action" = stop ]; then
    for pid in "$dir/server.pid" "$dir/input.pid"; do
        [ -f "$pid" ] && kill "$(cat "$pid")" 2>/dev/null
    done
    exit 0
fi

prefix=$3 addroot=$4
rm -rf "$dir"
mkdir -p "$dir/received"
cd "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Lorvane test authority" \
    -addext "basicConstraints=critical,CA:TRUE" -keyout ca.key -out ca.pem 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server.key -out server.csr 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile server.ext -out server.pem 2>/dev/null
"$here/../tools/wine-run.sh" "$prefix" "$addroot" "$dir/ca.pem"

# The server ends when its standard input closes: a pipe held open by sleep.
mkfifo input
sleep 3600 > input 2>/dev/null &
echo $! > input.pid
/usr/bin/python3 "$here/../tools/smtp_server.py" "$dir/received" \
    --tls-cert server.pem --tls-key server.key --auth alice:sesame < input > port.out 2> server.log &
echo $! > server.pid
for _ in $(seq 100); do
    [ -s port.out ] && break
    sleep 0.1
done
head -n 1 port.out > port
[ -s port ] || { cat server.log >&2; exit 1; }

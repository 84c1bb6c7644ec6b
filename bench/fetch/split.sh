#!/usr/bin/env bash
# Split download against aria2c (five connections) and our own single connection, in one run,
# on a loopback nginx: (a) throttled per connection, (b) unthrottled with the join included,
# and the join alone against cat of the five segments.
#   bench/fetch/split.sh [throttled MiB=400] [rate=20m] [unthrottled MiB=1024]
set -euo pipefail
cd "$(dirname "$0")/../.."
tmib="${1:-400}"; rate="${2:-20m}"; umib="${3:-1024}"
build="${BENCH_BUILD_DIR:-build/transfer-release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIN_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS=-Wno-error=restrict -DQUORVIN_TESTS=OFF -DQUORVIN_BENCH=ON >/dev/null
cmake --build "$build" --target quorvin-fetch >/dev/null
fetch="$build/bench/fetch/quorvin-fetch"
command -v aria2c >/dev/null || { echo "aria2c is not installed"; exit 1; }

work="$(mktemp -d)"
trap 'kill "$(cat "$work/nginx.pid" 2>/dev/null)" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/root/slow" "$work/logs" "$work/q" "$work/a" "$work/s"
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
user=""; [ "$(id -u)" = 0 ] && user="user root;"
cat >"$work/nginx.conf" <<CONF
$user
worker_processes 2;
pid $work/nginx.pid;
error_log $work/logs/error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $work/logs; proxy_temp_path $work/logs; fastcgi_temp_path $work/logs;
  uwsgi_temp_path $work/logs; scgi_temp_path $work/logs;
  sendfile on;
  server { listen 127.0.0.1:$port; root $work/root; location /slow/ { limit_rate $rate; } }
}
CONF
head -c "$((tmib * 1024 * 1024))" /dev/urandom >"$work/root/slow/t.bin"
head -c "$((umib * 1024 * 1024))" /dev/urandom >"$work/root/u.bin"
/usr/sbin/nginx -p "$work" -c "$work/nginx.conf"
sleep 0.3
base="http://127.0.0.1:$port"
secs() { tail -1 "$1" | sed 's/.*seconds=//'; }
aria() { local t0 t1; t0=$(date +%s.%N); aria2c -q -x5 -s5 -k1M --allow-overwrite=true \
  --file-allocation=none -d "$2" -o out.bin "$1"; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }

# (a) throttled per connection
md5t="$(md5sum "$work/root/slow/t.bin" | cut -d' ' -f1)"
"$fetch" --split "$base/slow/t.bin" "$work/q" "$md5t" >"$work/split.txt"
qs="$(secs "$work/split.txt")"
cmp -s "$work/q/t.bin" "$work/root/slow/t.bin" || { echo "split file differs"; exit 1; }
"$fetch" "$base/slow/t.bin" "$work/s" >"$work/single.txt"; ss="$(secs "$work/single.txt")"
as="$(aria "$base/slow/t.bin" "$work/a")"
cmp -s "$work/a/out.bin" "$work/root/slow/t.bin" || { echo "aria2c file differs"; exit 1; }
awk -v m="$tmib" -v q="$qs" -v s="$ss" -v a="$as" 'BEGIN {
  printf "throttled %d MiB: split %.1f MiB/s, single %.1f MiB/s, aria2c %.1f MiB/s; split/single %.2f, split/aria2c %.3f\n",
         m, m / q, m / s, m / a, s / q, a / q }'
rm -f "$work/q/t.bin" "$work/s/t.bin" "$work/a/out.bin"

# (b) unthrottled, join and verification included
md5u="$(md5sum "$work/root/u.bin" | cut -d' ' -f1)"
"$fetch" --split "$base/u.bin" "$work/q" "$md5u" >"$work/split.txt"
qs="$(secs "$work/split.txt")"; js="$(grep join_seconds "$work/split.txt" | sed 's/.*=//')"
cmp -s "$work/q/u.bin" "$work/root/u.bin" || { echo "split file differs"; exit 1; }
as="$(aria "$base/u.bin" "$work/a")"
awk -v m="$umib" -v q="$qs" -v a="$as" -v j="$js" 'BEGIN {
  printf "unthrottled %d MiB: split %.3fs (join and MD5 %.3fs), aria2c %.3fs; split/aria2c time %.3f\n",
         m, q, j, a, q / a }'

# the join alone against cat of five segment files
mkdir -p "$work/j"; seg=$((umib * 1024 * 1024 / 5))
for i in 0 1 2 3 4; do dd if="$work/root/u.bin" of="$work/j/segment$i" bs=1M iflag=skip_bytes,count_bytes \
  skip=$((i * seg)) count=$seg status=none; done
sync; t0=$(date +%s.%N); cat "$work/j"/segment{0,1,2,3,4} >"$work/j/cat.bin"; t1=$(date +%s.%N)
ct="$(echo "$t1 - $t0" | bc)"
echo "cat of five segments: ${ct}s (compare with the join time above, which also hashes)"

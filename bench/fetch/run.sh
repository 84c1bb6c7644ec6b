#!/usr/bin/env bash
# Builds quorvin-fetch in Release (no sanitizers) and races it against curl -s -o on the same
# file from a loopback nginx, and against cat copying the served file, several rounds, in one
# run: median throughput of each, the ratios, peak memory of quorvin-fetch and a byte comparison
# of the saved files.
#   bench/fetch/run.sh [MiB=1024] [rounds=5]
set -euo pipefail
cd "$(dirname "$0")/../.."
mib="${1:-1024}"
rounds="${2:-5}"
. bench/release_build.sh
release_build build/transfer-release quorvin-fetch
fetch="$build/bench/fetch/quorvin-fetch"

work="$(mktemp -d)"
. bench/fetch/nginx.sh
start_nginx "$work" 1
mkdir -p "$work/q" "$work/c"
head -c "$((mib * 1024 * 1024))" /dev/urandom >"$work/root/big.bin"
# Each timed step starts with no dirty pages of an earlier one: writeback of the last gigabyte
# would otherwise run under the next tool's clock.
sync
sleep 0.3
url="http://127.0.0.1:$port/big.bin"

q=(); c=(); k=(); rss=0
for i in $(seq "$rounds"); do
  rm -f "$work/q/big.bin" "$work/c/big.bin" "$work/c/cat.bin"
  sync
  /usr/bin/time -v -o "$work/time.txt" "$fetch" "$url" "$work/q" >"$work/out.txt"
  qs="$(tail -1 "$work/out.txt" | sed 's/.*seconds=//')"
  r="$(awk '/Maximum resident/ {print $6}' "$work/time.txt")"
  [ "$r" -gt "$rss" ] && rss="$r"
  sync
  cs="$(curl -s -o "$work/c/big.bin" -w '%{time_total}' "$url")"
  cmp -s "$work/q/big.bin" "$work/root/big.bin" || { echo "round $i: file differs"; exit 1; }
  cmp -s "$work/c/big.bin" "$work/root/big.bin" || { echo "round $i: curl file differs"; exit 1; }
  sync
  t0=$(date +%s.%N); cat "$work/root/big.bin" >"$work/c/cat.bin"; t1=$(date +%s.%N)
  ks="$(echo "$t1 - $t0" | bc)"
  q+=("$qs"); c+=("$cs"); k+=("$ks")
  echo "round $i: quorvin ${qs}s curl ${cs}s cat ${ks}s"
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mq="$(median "${q[@]}")"; mc="$(median "${c[@]}")"; mk="$(median "${k[@]}")"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
awk -v mib="$mib" -v q="$mq" -v c="$mc" -v k="$mk" -v rss="$rss" 'BEGIN {
  printf "median quorvin %.1f MiB/s, curl %.1f MiB/s, ratio %.3f; peak RSS %.1f MiB; files identical\n",
         mib / q, mib / c, c / q, rss / 1024
  printf "time against curl %.3f, against cat %.3f (cat %.3fs)\n", q / c, q / k, k }'

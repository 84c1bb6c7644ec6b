#!/usr/bin/env bash
# The curl back end against curl alone: quorvin-fetch --curl (one connection, and --split for
# five) and curl -s -o on the same file from a loopback nginx, several rounds in one run; median
# times, the ratios, the event loop's lag (p99 of a 10 ms timer) and a byte comparison.
#   bench/fetch/curl.sh [MiB=1024] [rounds=3]
set -euo pipefail
cd "$(dirname "$0")/../.."
mib="${1:-1024}"
rounds="${2:-3}"
. bench/release_build.sh
release_build build/transfer-release quorvin-fetch
fetch="$build/bench/fetch/quorvin-fetch"

work="$(mktemp -d)"
. bench/fetch/nginx.sh
start_nginx "$work" 2
mkdir -p "$work/q" "$work/s" "$work/c"
head -c "$((mib * 1024 * 1024))" /dev/urandom >"$work/root/big.bin"
sleep 0.3
url="http://127.0.0.1:$port/big.bin"

q=(); s=(); c=(); lq=(); ls=()
for i in $(seq "$rounds"); do
  rm -rf "$work/q/"* "$work/s/"* "$work/c/"*
  "$fetch" --curl --lag "$url" "$work/q" >"$work/out.txt"
  q+=("$(tail -1 "$work/out.txt" | sed 's/.*seconds=//')")
  lq+=("$(sed -n 's/.*lag_p99_ms=\([0-9.]*\).*/\1/p' "$work/out.txt")")
  "$fetch" --curl --split --lag "$url" "$work/s" >"$work/out.txt"
  s+=("$(tail -1 "$work/out.txt" | sed 's/.*seconds=//')")
  ls+=("$(sed -n 's/.*lag_p99_ms=\([0-9.]*\).*/\1/p' "$work/out.txt")")
  c+=("$(curl -s -o "$work/c/big.bin" -w '%{time_total}' "$url")")
  for d in q s c; do
    cmp -s "$work/$d/big.bin" "$work/root/big.bin" || { echo "round $i: $d file differs"; exit 1; }
  done
  echo "round $i: --curl ${q[-1]}s (lag p99 ${lq[-1]} ms), --curl --split ${s[-1]}s" \
       "(lag p99 ${ls[-1]} ms), curl ${c[-1]}s"
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
awk -v q="$(median "${q[@]}")" -v s="$(median "${s[@]}")" -v c="$(median "${c[@]}")" \
    -v lq="$(median "${lq[@]}")" -v ls="$(median "${ls[@]}")" 'BEGIN {
  printf "median --curl %.3fs (%.3f x curl, lag p99 %s ms), --curl --split %.3fs (%.3f x curl, lag p99 %s ms), curl %.3fs; files identical\n",
         q, q / c, lq, s, s / c, ls, c }'

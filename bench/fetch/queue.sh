#!/usr/bin/env bash
# The queue's own costs: 10 000 URLs pasted into one window (time to list them), a queue of
# 1 000 files of 1 KiB from a loopback nginx (items per second), and a queue of 2 000 files of
# 2 KB with saved window lists off, then on, beside aria2c -j1 on the same files.
#   bench/fetch/queue.sh [pasted=10000] [files=1000] [small=2000]
set -euo pipefail
cd "$(dirname "$0")/../.."
pasted="${1:-10000}"; files="${2:-1000}"; small="${3:-2000}"
. bench/release_build.sh
release_build build/transfer-release quorvin-queue
queue="$build/bench/fetch/quorvin-queue"
work="$(mktemp -d)"
. bench/fetch/nginx.sh
start_nginx "$work" 1
mkdir -p "$work/root/q" "$work/out"
for i in $(seq 0 $((files - 1))); do head -c 1024 /dev/urandom >"$work/root/q/$i.bin"; done
sleep 0.3
"$queue" paste "$pasted" | tail -1
"$queue" run "http://127.0.0.1:$port/q/" "$files" "$work/out" | tail -1
for i in 0 $((files - 1)); do cmp -s "$work/out/$i.bin" "$work/root/q/$i.bin" || { echo "file $i differs"; exit 1; }; done

# Small files: the cost of each item's end, with the saved list's journal and without it.
mkdir -p "$work/root/s" "$work/home"
for i in $(seq 0 $((small - 1))); do head -c 2000 /dev/urandom >"$work/root/s/$i.bin"; done
for lists in off on; do
  rm -rf "$work/out" "$work/home/.config"
  mkdir -p "$work/out"
  printf "lists %-3s " "$lists"
  HOME="$work/home" "$queue" run "http://127.0.0.1:$port/s/" "$small" "$work/out" \
    $([ "$lists" = on ] && echo lists) | tail -1
  cmp -s "$work/out/$((small - 1)).bin" "$work/root/s/$((small - 1)).bin" || { echo "differs"; exit 1; }
done
if command -v aria2c >/dev/null; then
  rm -rf "$work/out"
  mkdir -p "$work/out"
  for i in $(seq 0 $((small - 1))); do echo "http://127.0.0.1:$port/s/$i.bin"; done >"$work/list"
  started=$(date +%s.%N)
  aria2c -q -j1 -x1 -d "$work/out" -i "$work/list" --file-allocation=none \
    --auto-file-renaming=false --console-log-level=error
  ended=$(date +%s.%N)
  python3 -c "import sys; s=float(sys.argv[2])-float(sys.argv[1]); n=int(sys.argv[3]); \
print('aria2c -j1 items=%d seconds=%.3f items_per_second=%.1f' % (n, s, n / s))" \
    "$started" "$ended" "$small"
fi

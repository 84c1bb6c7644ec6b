#!/usr/bin/env bash
# The queue's own costs: 10 000 URLs pasted into one window (time to list them) and a queue of
# 1 000 files of 1 KiB from a loopback nginx (items per second).
#   bench/fetch/queue.sh [pasted=10000] [files=1000]
set -euo pipefail
cd "$(dirname "$0")/../.."
pasted="${1:-10000}"; files="${2:-1000}"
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

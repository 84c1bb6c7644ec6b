#!/usr/bin/env bash
# The queue's own costs: 10 000 URLs pasted into one window (time to list them), a queue of
# 1 000 files of 1 KiB from a loopback nginx (items per second), and a queue of 2 000 files of
# 2 KB with saved window lists off, then on, beside aria2c -j1 on the same files, and a queue of
# 1 000 files of 4 KiB with a first start's settings (split ticked, history kept, lists on)
# beside aria2c -j1 and -j5, rounds times each (medians); BUSY=N keeps N busy loops running
# beside them for the whole run, as a build beside it would.
#   bench/fetch/queue.sh [pasted=10000] [files=1000] [small=2000] [first=1000] [rounds=3]
set -euo pipefail
cd "$(dirname "$0")/../.."
pasted="${1:-10000}"; files="${2:-1000}"; small="${3:-2000}"; firsts="${4:-1000}"
rounds="${5:-3}"
. bench/release_build.sh
release_build build/transfer-release quorvin-queue
queue="$build/bench/fetch/quorvin-queue"
work="$(mktemp -d)"
. bench/fetch/nginx.sh
start_nginx "$work" 1
busy=()
for _ in $(seq 1 "${BUSY:-0}"); do (while :; do :; done) & busy+=($!); done
[ ${#busy[@]} -gt 0 ] && trap 'kill "${busy[@]}" 2>/dev/null; kill "$(cat "'"$work"'/nginx.pid")" 2>/dev/null || true; rm -rf "'"$work"'"' EXIT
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

# A first start's window on small files, beside aria2c with one and with five connections.
mkdir -p "$work/root/f"
for i in $(seq 0 $((firsts - 1))); do head -c 4096 /dev/urandom >"$work/root/f/$i.bin"; done
for i in $(seq 0 $((firsts - 1))); do echo "http://127.0.0.1:$port/f/$i.bin"; done >"$work/flist"
rate() { python3 -c "import sys; print('%.1f' % (int(sys.argv[3]) / (float(sys.argv[2]) - float(sys.argv[1]))))" "$@"; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
q=(); a1=(); a5=()
for r in $(seq "$rounds"); do
  rm -rf "$work/out" "$work/home"
  mkdir -p "$work/out" "$work/home"
  line="$(HOME="$work/home" "$queue" run "http://127.0.0.1:$port/f/" "$firsts" "$work/out" first | tail -1)"
  cmp -s "$work/out/$((firsts - 1)).bin" "$work/root/f/$((firsts - 1)).bin" || { echo "differs"; exit 1; }
  q+=("$(echo "$line" | sed 's/.*items_per_second=//')")
  if command -v aria2c >/dev/null; then
    for j in 1 5; do
      rm -rf "$work/out"
      mkdir -p "$work/out"
      started=$(date +%s.%N)
      aria2c -q -j$j -x1 -d "$work/out" -i "$work/flist" --file-allocation=none \
        --auto-file-renaming=false --console-log-level=error
      ended=$(date +%s.%N)
      if [ $j = 1 ]; then a1+=("$(rate "$started" "$ended" "$firsts")"); else a5+=("$(rate "$started" "$ended" "$firsts")"); fi
    done
  fi
  echo "round $r: first start ${q[-1]} items/s, aria2c -j1 ${a1[-1]:-} -j5 ${a5[-1]:-}"
done
echo "first start, $firsts files of 4 KiB: median ${#q[@]} rounds: quorvin $(median "${q[@]}") items/s," \
  "aria2c -j1 $(median "${a1[@]:-0}"), -j5 $(median "${a5[@]:-0}"); load $(cut -d' ' -f1-3 /proc/loadavg)" \
  "on $(nproc) cores, busy loops ${BUSY:-0}"

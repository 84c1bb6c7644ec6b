#!/usr/bin/env bash
# Split download against our single connection and aria2c (five connections) on a loopback
# nginx, and the join alone against cat.
#   bench/fetch/split.sh [throttled MiB=200] [rate=20m] [unthrottled MiB=1024] [rounds=5]
#
# Besides the times, for the split and aria2c alike: the bytes nginx sent for the file
# (its access log's $bytes_sent of every request, read or not by the client), against the
# file's size, and the peak resident memory of the process (GNU time), throttled and
# unthrottled.
#
# What is timed, the same for every tool:
#   download  from the start of the program to the last byte on disk (split: probe, check
#             connections and the five transfers; single: probe and the transfer; aria2c: the
#             whole process, which writes in place and has nothing after the last byte).
#   total     download plus what the file needs before it is usable: the split's join. No tool
#             hashes inside the timed run; every file is compared with cmp afterwards. The hash
#             is timed once on its own (split with MD5) and shown apart.
# Each figure is the median of the rounds. The machine should be quiet: the script prints the
# load average, and the throttled rate suffers first from a busy machine (nginx paces each
# connection with timers, and a late timer is lost time).
#
# (a) throttled: nginx limit_rate per connection, so five connections may reach five times one.
# (b) unthrottled: the whole path at loopback speed.
# (c) the join alone: five segment files of the unthrottled file, cut with dd, joined by
#     quorvin-fetch (it finds every segment complete, so it only joins) and, on a second copy
#     of the same files, concatenated by cat. Both read from the page cache; the order swaps
#     every round.
set -euo pipefail
cd "$(dirname "$0")/../.."
tmib="${1:-200}"; rate="${2:-20m}"; umib="${3:-1024}"; rounds="${4:-5}"
build="${BENCH_BUILD_DIR:-build/transfer-release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIN_SANITIZE=OFF \
  -DQUORVIN_TESTS=OFF -DQUORVIN_BENCH=ON >/dev/null
cmake --build "$build" --target quorvin-fetch >/dev/null
fetch="$build/bench/fetch/quorvin-fetch"
command -v aria2c >/dev/null || { echo "aria2c is not installed"; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is not installed"; exit 1; }

work="$(mktemp -d)"
. bench/fetch/nginx.sh
# One to five workers made no difference; limit_rate is per connection, with no
# limit_rate_after, so every byte is paced.
start_nginx "$work" 2 "location /slow/ { limit_rate $rate; }"
mkdir -p "$work/root/slow" "$work/q" "$work/a" "$work/s"
head -c "$((tmib * 1024 * 1024))" /dev/urandom >"$work/root/slow/t.bin"
head -c "$((umib * 1024 * 1024))" /dev/urandom >"$work/root/u.bin"
sleep 0.3
base="http://127.0.0.1:$port"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $rounds rounds, medians"

val() { grep "^$1=" "$2" | tail -1 | sed 's/.*=//'; }
secs() { tail -1 "$1" | sed 's/.*seconds=//'; }
now() { date +%s.%N; }
# Seconds as "0.523", whatever bc or the tools printed (".523", "1.2").
fmt() { for v in "$@"; do printf ' %.3f' "$v"; done; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {
  print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
same() { cmp -s "$1" "$2" || { echo "$3: file differs" >&2; exit 1; }; }
log="$work/logs/access.log"
# The bytes nginx sent for PATH in the log lines after line FROM, once nginx has logged every
# request (a request the client closed early is logged when nginx notices).
sent_since() {
  local from=$1 path=$2 n=-1 m
  for _ in $(seq 40); do
    m=$(wc -l <"$log"); [ "$m" = "$n" ] && break; n=$m; sleep 0.1
  done
  tail -n +"$((from + 1))" "$log" | awk -v p="$path" '$1 == p { b += $3 } END { print b + 0 }'
}
# Prints wall seconds, download seconds, bytes sent and peak KiB of one split run of URL into
# FOLDER, checked against FILE.
split_run() {
  local t0 t1 from; from=$(wc -l <"$log"); t0=$(now)
  /usr/bin/time -f %M -o "$work/rss" "$fetch" --split "$1" "$2" >"$work/split.txt"
  t1=$(now); same "$2/$(basename "$1")" "$3" split
  echo "$(val phases "$work/split.txt") exit $(echo "$t1 - $t0" | bc)" >>"$work/phases.txt"
  echo "$(echo "$t1 - $t0" | bc) $(val download_seconds "$work/split.txt")" \
    "$(sent_since "$from" "/${1#*://*/}") $(cat "$work/rss")"
  rm -f "$2/$(basename "$1")"
}
# The same four figures for aria2c (its download is its whole run).
aria_run() {
  local t0 t1 from; from=$(wc -l <"$log"); t0=$(now)
  /usr/bin/time -f %M -o "$work/rss" \
    aria2c -q -x5 -s5 -k1M --allow-overwrite=true --file-allocation=none -d "$2" -o out.bin "$1"
  t1=$(now); same "$2/out.bin" "$3" aria2c; rm -f "$2/out.bin"
  echo "$(echo "$t1 - $t0" | bc) 0 $(sent_since "$from" "/${1#*://*/}") $(cat "$work/rss")"
}

# Bytes and KiB as "N (file + K KiB)" and "M MiB".
over() { awk -v b="$1" -v f="$2" 'BEGIN { printf "%d (file + %.1f KiB)", b, (b - f) / 1024 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

# (a) throttled per connection
tsize=$((tmib * 1024 * 1024))
qt=""; qd=""; qb=""; qm=""; ss=""; at=""; ab=""; am=""
for _ in $(seq "$rounds"); do
  read -r t d b m <<<"$(split_run "$base/slow/t.bin" "$work/q" "$work/root/slow/t.bin")"
  qt="$qt $t"; qd="$qd $d"; qb="$qb $b"; qm="$qm $m"
  "$fetch" "$base/slow/t.bin" "$work/s" >"$work/single.txt"
  same "$work/s/t.bin" "$work/root/slow/t.bin" single; rm -f "$work/s/t.bin"
  ss="$ss $(secs "$work/single.txt")"
  read -r t d b m <<<"$(aria_run "$base/slow/t.bin" "$work/a" "$work/root/slow/t.bin")"
  at="$at $t"; ab="$ab $b"; am="$am $m"
done
echo "throttled rounds (s): split wall$(fmt $qt); split download$(fmt $qd); single$(fmt $ss); aria2c wall$(fmt $at)"
echo "throttled rounds (bytes sent): split$qb; aria2c$ab"
# Where each round's wall time went, in seconds from the program's exec.
sed 's/^/throttled phases: /' "$work/phases.txt"
qt=$(echo "$qt" | median); qd=$(echo "$qd" | median); ss=$(echo "$ss" | median)
at=$(echo "$at" | median); qb=$(echo "$qb" | median); ab=$(echo "$ab" | median)
qm=$(echo "$qm" | median); am=$(echo "$am" | median)
awk -v m="$tmib" -v r="$rate" -v qd="$qd" -v qt="$qt" -v s="$ss" -v a="$at" 'BEGIN {
  printf "throttled %d MiB at %s per connection: split download %.3fs (%.1f MiB/s), wall with join %.3fs (%.1f MiB/s); single %.3fs (%.1f MiB/s); aria2c %.3fs (%.1f MiB/s)\n",
         m, r, qd, m / qd, qt, m / qt, s, m / s, a, m / a
  printf "  wall time split/aria2c: %.3f (target at most 1.04); split/single: download %.2fx, wall %.2fx\n",
         qt / a, s / qd, s / qt }'
echo "  bytes sent: split $(over "$qb" "$tsize"), aria2c $(over "$ab" "$tsize") (target: file + 64 KiB at most)"
echo "  peak memory: split $(mib "$qm"), aria2c $(mib "$am")"
# The hash alone, once: the same download with the expected MD5.
md5t="$(md5sum "$work/root/slow/t.bin" | cut -d' ' -f1)"
"$fetch" --split "$base/slow/t.bin" "$work/q" "$md5t" >"$work/split.txt"
[ "$(val result "$work/split.txt")" = "OK 分割DL検証済" ] || { echo "split MD5 not verified"; exit 1; }
printf '  with MD5: download %.3fs, join %.3fs, MD5 %.3fs, whole run %.3fs\n' \
  "$(val download_seconds "$work/split.txt")" "$(val join_seconds "$work/split.txt")" \
  "$(val hash_seconds "$work/split.txt")" "$(secs "$work/split.txt")"
rm -f "$work/q/t.bin"

# (b) unthrottled
usize=$((umib * 1024 * 1024))
qt=""; qd=""; qb=""; qm=""; at=""; ab=""; am=""
for _ in $(seq "$rounds"); do
  read -r t d b m <<<"$(split_run "$base/u.bin" "$work/q" "$work/root/u.bin")"
  qt="$qt $t"; qd="$qd $d"; qb="$qb $b"; qm="$qm $m"
  read -r t d b m <<<"$(aria_run "$base/u.bin" "$work/a" "$work/root/u.bin")"
  at="$at $t"; ab="$ab $b"; am="$am $m"
done
echo "unthrottled rounds: split peak KiB$qm; aria2c peak KiB$am"
qt=$(echo "$qt" | median); qd=$(echo "$qd" | median); at=$(echo "$at" | median)
qb=$(echo "$qb" | median); ab=$(echo "$ab" | median)
qm=$(echo "$qm" | median); am=$(echo "$am" | median)
awk -v m="$umib" -v qd="$qd" -v qt="$qt" -v a="$at" 'BEGIN {
  printf "unthrottled %d MiB: split download %.3fs, wall with join %.3fs; aria2c %.3fs; wall time split/aria2c %.3f\n",
         m, qd, qt, a, qt / a }'
echo "  bytes sent: split $(over "$qb" "$usize"), aria2c $(over "$ab" "$usize")"
echo "  peak memory of the five-way: split $(mib "$qm") (target at most 40 MiB), aria2c $(mib "$am")"

# (c) the join alone against cat of the same five segment files
total=$((umib * 1024 * 1024)); s=$(((total + 2) / 5))  # the split plan's segment count
# The folder is marked as the program marks its own, so the fetch takes the segments as its.
cut_segments() {
  local off=0 len k; rm -rf "$1"; mkdir -p "$1/~u.bin"
  python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.quorvin.partial", sys.argv[2].encode())' \
    "$1/~u.bin" "$base/u.bin"
  for k in 0 1 2 3 4; do
    case $k in 0) len=$((s + 1)) ;; 4) len=$((total - 4 * s - 1)) ;; *) len=$s ;; esac
    dd if="$work/root/u.bin" of="$1/~u.bin/segment$k" bs=4M iflag=skip_bytes,count_bytes \
      skip=$off count=$len status=none
    off=$((off + len))
  done
}
# cat and, timed apart, rm of the four parts that the join deletes: what the join's deletes
# would cost if it waited for the blocks to be freed (it does not; a pool thread frees them).
time_cat() {
  local t0 t1 t2; sync; t0=$(now)
  cat "$work/c/~u.bin"/segment{0,1,2,3,4} >"$work/c/cat.bin"
  t1=$(now); rm "$work/c/~u.bin"/segment{1,2,3,4}; t2=$(now)
  same "$work/c/cat.bin" "$work/root/u.bin" cat; echo "$t1 - $t0" | bc; echo "$t2 - $t1" | bc
}
time_join() {
  sync; "$fetch" --split "$base/u.bin" "$work/j" >"$work/join.txt"
  same "$work/j/u.bin" "$work/root/u.bin" join; val join_seconds "$work/join.txt"
}
cs=""; rs=""; js=""
for r in $(seq "$rounds"); do
  cut_segments "$work/c"; cut_segments "$work/j"
  if [ $((r % 2)) = 1 ]; then c=$(time_cat); j=$(time_join); else j=$(time_join); c=$(time_cat); fi
  cs="$cs $(echo "$c" | head -1)"; rs="$rs $(echo "$c" | tail -1)"; js="$js $j"
  rm -rf "$work/c" "$work/j"
done
echo "join rounds (s):$(fmt $js); cat rounds (s):$(fmt $cs); rm of four parts (s):$(fmt $rs)"
cs=$(echo "$cs" | median); rs=$(echo "$rs" | median); js=$(echo "$js" | median)
awk -v m="$umib" -v j="$js" -v c="$cs" -v r="$rs" 'BEGIN {
  printf "join alone of %d MiB (four parts appended, each deleted): %.3fs; cat of the five segments: %.3fs; join/cat %.2f (rm of the four parts after cat: %.3fs)\n",
         m, j, c, j / c, r }'

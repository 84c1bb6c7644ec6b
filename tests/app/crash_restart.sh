#!/usr/bin/env bash
# The real program killed with SIGKILL in the middle of its work, then started again: the saved
# window list brings the queue back, and every file ends byte-identical, once, with one OK line
# in the history; no settings file is lost or left half-written.
#
#   crash_restart.sh QUORVIN queue    a queue of three large files, killed mid-transfer
#   crash_restart.sh QUORVIN points   single and five-way downloads killed at named points
#   crash_restart.sh QUORVIN ends     killed just after an item ended, and at each step of
#                                     writing that end down: nothing is fetched twice
#   crash_restart.sh QUORVIN told     killed at each step of an item's end, both back ends,
#                                     single and split, numbered names and overwrite
#   crash_restart.sh QUORVIN coded    killed in the middle of a gzip-coded answer, both back
#                                     ends, splitting on and off
#   crash_restart.sh QUORVIN arrivals URLs handed over by the local API (into a window with
#                                     and without a list, and while a long list is read) and
#                                     on the command line, killed once taken, automatic
#                                     download off and on: none is lost
#   crash_restart.sh QUORVIN changed  killed mid-transfer, the file replaced on the server,
#                                     started again: the new file whole, both back ends,
#                                     single and split
#
# Named points: with QUORVIN_PAUSE_AT=<name> the program stops itself (SIGSTOP) when it reaches
# that point, so the kill lands inside the phase, not at a random moment.
set -euo pipefail
quorvin=$1
mode=${2:-queue}
set_pref_lines=$(cd "$(dirname "$0")" && pwd)/set_pref_lines.py
. "$(dirname "$0")/../support/own_processes.sh"
work=$(mktemp -d)
app=
nginx=
# Each program's group goes whole: nginx's workers with their master, curl with the program.
trap 'own_end_all; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/out.*; do [ -f "$f" ] && { echo "--- $f" >&2; tail -20 "$f" >&2; }; done
  [ -f "$work/nginx/error.log" ] && tail -5 "$work/nginx/error.log" >&2
  exit 1
}
note() { echo "$(date +%T.%N | cut -c1-12) $*"; }

[ -x /usr/sbin/nginx ] || { echo "nginx is not installed: skipped"; exit 77; }
# A local API port of the program's own ($api_port); start and quit are this script's.
. "$(dirname "$0")/program_runs.sh"

home=$work/home
conf=$home/.config/Quorvin
pref=$conf/Quorvin_40.pref
dl=$work/dl
mkdir -p "$home" "$work/run" "$work/www/slow" "$work/www/slower" "$work/www/queue" "$work/www/fast" \
  "$dl" "$work/history" \
  "$work/nginx/tmp"
chmod 700 "$work/run"
runs=0

# start [ENV=VALUE...] [-- ARGS...]: the program in the background with a fresh output file.
start() {
  local extra=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do extra+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  runs=$((runs + 1))
  own_start env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QUORVIN_API_PORT="$api_port" \
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "${extra[@]}" "$quorvin" "$@" >"$work/out.$runs" 2>&1
  app=$own_pid
}
alive() { own_alive "$app"; }
# The process state letter (T once it stopped itself at a named point).
state() { own_is "$app" && own_stat "$app" | cut -d" " -f1; }
# The program alone, as a crash ends it: a curl it started may live on.
crash() {
  own_kill KILL "$app" || fail "the program had ended before its kill ($*)"
  own_wait "$app" 2>/dev/null || true
  note "killed: $*"
}
quit() {
  own_kill TERM "$app" || fail "the program had ended before its quit"
  local rc=0
  own_wait "$app" || rc=$?
  [ $rc = 0 ] || fail "quit on SIGTERM gave $rc"
}
# wait_for SECONDS WHAT COMMAND...: polls every 20 ms; fails when the program ended. SECONDS
# only catch a hang: a loaded machine may be slow by tens of seconds.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local n=$((seconds * 50))
  for _ in $(seq 1 "$n"); do
    "$@" && return 0
    alive || fail "the program ended while waiting for $what"
    sleep 0.02
  done
  fail "timed out waiting for $what"
}
stopped() { [ "$(state)" = T ]; }

# stop_at POINT WHEN...: runs on past each stop at POINT until the command WHEN holds at one.
# With past=COMMAND before it, a command that tells the moment has gone by (the queue ended
# before such a stop came), it returns 1 once COMMAND holds with the program running; without,
# it waits. The next stop may come before a look sees the program run: a stop looked at twice
# is only let go on twice.
stop_at() {
  local point=$1
  shift
  stopped_or_past() { stopped || "${past:-false}"; }
  while :; do
    wait_for 120 "$point" stopped_or_past
    stopped || return 1
    "$@" && return 0
    own_kill CONT "$app"
    sleep 0.05
  done
}

# A restart's command line: no URL to add, but with automatic download on, the batch arms
# the start of the reopened window's queue all the same.
again=("\$URL none")

# First start: no settings yet; the quit writes the defaults. Then: the start-up window and
# automatic download on, saved window lists kept, numbered names for a taken name (so a file
# fetched twice shows as a second file), folders in the test's folder.
start
wait_for 120 "the first settings folder" test -d "$conf"
sleep 0.5
quit
[ -f "$pref" ] || fail "the first start wrote no settings"
# Lines: 13 start-up window, 18 automatic download, 22 download folder, 79 same-name policy,
# 84 saved window lists, 126 interval between items, 130 day's history kept, 131 history folder.
"$set_pref_lines" "$pref" 13=1 18=1 22="$dl" 79=3 84=1 126=0 130=1 131="$work/history"
cp "$pref" "$work/pref.edited"

# nginx on loopback, rate-limited per connection so that a kill lands mid-transfer. The free
# port may be taken by another process before nginx binds it: then nginx ends, and another
# port is tried.
start_nginx() {
  port=$(free_port)
cat >"$work/nginx/nginx.conf" <<EOF
$([ "$(id -u)" = 0 ] && echo "user root;")
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 256; }
http {
  access_log $work/nginx/access.log;
  client_body_temp_path $work/nginx/tmp/body;
  proxy_temp_path $work/nginx/tmp/proxy;
  fastcgi_temp_path $work/nginx/tmp/fastcgi;
  uwsgi_temp_path $work/nginx/tmp/uwsgi;
  scgi_temp_path $work/nginx/tmp/scgi;
  default_type application/octet-stream;
  keepalive_timeout 30s;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
    location / { }
    location /slow/ { limit_rate 3m; }
    location /slower/ { limit_rate 150k; }
    location /queue/ { limit_rate 1m; }
  }
}
EOF
  rm -f "$work/nginx/nginx.pid"
  own_start /usr/sbin/nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" \
    -e "$work/nginx/error.log" >"$work/nginx/out" 2>&1
  nginx=$own_pid
  # nginx writes its pid file only once it holds the port.
  for _ in $(seq 1 1200); do
    own_alive "$nginx" || break
    [ -s "$work/nginx/nginx.pid" ] && curl -s -o /dev/null "http://127.0.0.1:$port/" 2>/dev/null &&
      return 0
    sleep 0.05
  done
  own_kill_group KILL "$nginx" || true
  own_wait "$nginx" 2>/dev/null || true
  nginx=
  return 1
}
up=
for _ in 1 2 3 4 5; do start_nginx && { up=1; break; }; done
[ -n "$up" ] || fail "nginx did not start"
url() { echo "http://127.0.0.1:$port/${3:-slow}/$1"; }
make_file() { head -c "$2" /dev/urandom >"$work/www/${3:-slow}/$1"; }
served() { echo "$work/www/$(cd "$work/www" && ls */"$1" | head -1)"; }

# The day's history files (the session's own list starts anew at every start).
history_lines() {
  find "$work/history" -type f ! -name backuplog.txt -exec cat {} + 2>/dev/null | tr "\r" "\n" |
    grep -a -F "$1" || true
}
list_file() { echo "$conf/SDLlist_$1"; }

# Each served file is in the download folder exactly as served, and nowhere else; nothing
# of the transfers is left behind; each has one history line, an OK one.
check_files() {
  local name
  for name in "$@"; do
    cmp -s "$dl/$name" "$(served "$name")" || fail "$name on disk is not the file served"
    local base=${name%.*} ext=${name##*.}
    for copy in "$dl/$base"[0-9]*".$ext"; do
      [ -e "$copy" ] && fail "$name was fetched a second time as $(basename "$copy")"
    done
    [ -e "$dl/~$name" ] && fail "the segment folder of $name was left behind"
    local lines
    lines=$(history_lines "/$name")
    [ "$(printf '%s\n' "$lines" | grep -c .)" = 1 ] || fail "history of $name: $lines"
    case "$lines" in *"	OK"*) ;; *) fail "the history line of $name is not OK: $lines" ;; esac
  done
  local left
  left=$(ls -A "$dl" | grep -v -x -F "$(printf '%s\n' "$@")" || true)
  [ -z "$left" ] || fail "left in the download folder: $left"
}

# The settings file is whole: the edited lines are there; no temporary file lies beside it
# unless "killed" says a writer was just killed (the next save clears what it left).
check_settings() {
  [ -f "$pref" ] || fail "the settings file is gone"
  python3 - "$pref" "$dl" <<'PY' || fail "the settings file is not whole"
import sys
lines = open(sys.argv[1], 'rb').read().split(b'\r')
assert len(lines) > 131, len(lines)
assert lines[21] == sys.argv[2].encode() and lines[83] == b'1' and lines[17] == b'1'
PY
  [ "${1:-}" = killed ] && return 0
  local temp
  temp=$(ls -A "$conf" | grep '^\.' || true)
  [ -z "$temp" ] || fail "temporary files left in the settings folder: $temp"
}

# ---- a queue of three large files from a real window, killed in the middle of the second
if [ "$mode" = queue ]; then
  # The second file comes slowly (some 8 s over five connections), so that a loaded machine
  # still finds it under way once the list has been saved again.
  for n in a c; do make_file "$n.bin" $((6 * 1024 * 1024)) queue; done
  make_file b.bin $((6 * 1024 * 1024)) slower
  start -- "\$URL $(url a.bin x queue),$(url b.bin x slower),$(url c.bin x queue)"
  wait_for 120 "the first file" cmp -s "$dl/a.bin" "$(served a.bin)"
  # The list is saved again once the queue moved on: a.bin leaves it.
  wait_for 120 "the list without the first file" \
    sh -c "test -f '$(list_file 1)' && ! grep -qa '/a.bin' '$(list_file 1)'"
  wait_for 120 "the second file under way" \
    sh -c "test -e '$dl/b.bin' || test -n \"\$(find '$dl/~b.bin' -type f -size +100k 2>/dev/null)\""
  [ -e "$dl/b.bin" ] && fail "the kill came too late"
  crash "the second file half fetched"

  start -- "${again[@]}"
  wait_for 120 "the queue to finish" sh -c "test -f '$dl/c.bin' && test -z \"\$(ls -A '$conf' | grep '^SDLlist')\""
  sleep 0.3
  check_files a.bin b.bin c.bin
  quit
  check_settings
  echo "crash restart (queue) OK"
  exit 0
fi

# ---- killed just after an item ended, and at each step of writing the end down
if [ "$mode" = ends ]; then
  # Two quick items, one that takes a while (so that the queue is still under way at the
  # kill, and the list is written whole meanwhile), one more quick one.
  for n in x1 x2 x4; do make_file "$n.bin" 200000 fast; done
  make_file x3.bin 4000000 slower
  urls="\$URL $(url x1.bin x fast),$(url x2.bin x fast),$(url x3.bin x slower),$(url x4.bin x fast)"
  ok_line() { case "$(history_lines "/$1")" in *"	OK"*) return 0 ;; esac; return 1; }
  # Past x1's end, with the list still there (not the deletion at the queue's end).
  x1_ended_list_kept() { ok_line x1.bin && test -f "$(list_file 1)"; }
  # fresh: nothing of the last case left (the settings as edited).
  fresh() {
    rm -rf "$dl"/* "$dl"/.[!.]* "$work/history"/*
    rm -f "$conf"/SDLlist_*
    cp "$work/pref.edited" "$pref"
  }
  # again_to_the_end: the restart fetches what is left; nothing of the list stays behind.
  again_to_the_end() {
    start -- "${again[@]}"
    wait_for 120 "the queue to finish" sh -c "test -f '$dl/x4.bin' && test -z \"\$(ls -A '$conf' | grep '^SDLlist')\""
    sleep 0.3
    quit
  }

  # 1. Killed a moment after an item's OK line (the list itself is rewritten at most once a
  # second): the item stays ended.
  fresh
  start -- "$urls"
  wait_for 120 "x2's OK line" ok_line x2.bin
  sleep 0.3
  crash "0.3 s after x2's OK line"
  again_to_the_end
  check_files x1.bin x2.bin x3.bin x4.bin

  # 2. Killed with x2's end journaled, before it is told and before the next item starts: x2
  # stays ended, its file whole, and the next start writes its line (x1's OK line tells the
  # stop is x2's).
  fresh
  start QUORVIN_PAUSE_AT=journaled:SDLlist_1 -- "$urls"
  stop_at journaled ok_line x1.bin
  crash "x2's end journaled"
  { [ -e "$dl/x3.bin" ] || [ -e "$dl/~x3.bin" ]; } && fail "x3 began before x2's end was on disk"
  again_to_the_end
  check_files x1.bin x2.bin x3.bin x4.bin

  # 3. Killed while the list is written whole after ends (its new version not yet in place),
  # and 4. with the new version in place, before the journal goes.
  # Whole saves come as items end: when the last ones after x1's OK line fall together with
  # the queue's end (its list deleted, no save), no such stop comes, and the case starts anew.
  queue_over() { ok_line x4.bin; }
  for point in save fold; do
    for try in 1 2 3; do
      fresh
      start QUORVIN_PAUSE_AT=$point:SDLlist_1 -- "$urls"
      past=queue_over stop_at $point x1_ended_list_kept && break
      [ "$try" = 3 ] && fail "the queue ended before a stop at $point after x1's end, three times"
      crash "the queue ended before a stop at $point after x1's end: again"
    done
    crash "at $point after x1's end"
    again_to_the_end
    check_files x1.bin x2.bin x3.bin x4.bin
  done

  # 5. Killed the moment x1's OK line is in the history: its end was recorded before it.
  fresh
  start QUORVIN_PAUSE_AT=logged -- "$urls"
  stop_at logged ok_line x1.bin
  crash "x1's OK line written"
  again_to_the_end
  check_files x1.bin x2.bin x3.bin x4.bin
  check_settings killed
  echo "crash restart (ends) OK"
  exit 0
fi

# ---- URLs handed over, killed once the program took them: every one comes back
if [ "$mode" = arrivals ]; then
  # urls PREFIX N: N URLs of the local API's form, comma-separated.
  urls() { local i out=; for i in $(seq 1 "$2"); do out+="${out:+,}http://127.0.0.1:9/$1/$i.bin"; done; echo "$out"; }
  # The sender waits for the program to close the connection: from then on its URLs are taken.
  send_and_wait() (exec 3<>"/dev/tcp/127.0.0.1/$api_port" && printf '%s' "$1" >&3 && timeout 60 cat <&3 >/dev/null)
  # listed PREFIX N: the saved lists hold every one of the N URLs, once.
  listed() {
    local got
    got=$(find "$conf" -maxdepth 1 -regex '.*/SDLlist_[0-9]*' -exec cat {} + 2>/dev/null | tr '\000\001' '\n\n' | grep -a -c "^http://127.0.0.1:9/$1/[0-9]*.bin$" || true)
    [ "$got" = "$2" ]
  }
  fresh() {
    rm -f "$conf"/SDLlist_*
    cp "$work/pref.edited" "$pref"
    "$set_pref_lines" "$pref" 18="$1"
  }
  for auto in 0 1; do
    # 1. Into a window without a list, and into one with a list: each message's URLs are on
    # disk once its sender is let go.
    fresh $auto
    start
    wait_for 20 "the local API" api_listening
    send_and_wait "\$URL $(urls a$auto 250)" || fail "the first message could not be sent"
    send_and_wait "\$URL $(urls b$auto 250)" || fail "the second message could not be sent"
    crash "250 + 250 URLs handed over (automatic download $auto)"
    start
    wait_for 60 "the URLs back" listed b$auto 250
    listed a$auto 250 || fail "the first message's URLs did not come back"
    quit
    listed b$auto 250 || fail "the quit lost URLs"

    # 2. While a long list is read: held for it, and on disk all the same.
    fresh $auto
    python3 - "$(list_file 1)" <<'PY'
import sys
fields = lambda key: [b'http://127.0.0.1:9/long/%d.bin' % key, b'', b'', str(key).encode(), b'0'] + [b''] * 20
lines = [b'100', b'100', b'600', b'400', b'1', b'0'] + [b''] * 20
lines += [b''.join(f + b'\x00\x01' for f in fields(k)) for k in range(1, 200001)]
open(sys.argv[1], 'wb').write(b''.join(l + b'\n' for l in lines))
PY
    start
    wait_for 20 "the local API" api_listening
    send_and_wait "\$URL $(urls c$auto 250)" || fail "the message could not be sent"
    crash "250 URLs handed over while a long list was read (automatic download $auto)"
    start
    wait_for 120 "the URLs back" listed c$auto 250
    listed long 200000 || fail "the long list did not come back whole"
    quit

    # 3. On the command line, killed as soon as it is on disk.
    fresh $auto
    start -- "\$URL http://127.0.0.1:9/d$auto/1.bin"
    wait_for 20 "the command line's URL on disk" listed d$auto 1
    crash "the command line's URL taken (automatic download $auto)"
    start
    wait_for 20 "the local API" api_listening
    quit
    listed d$auto 1 || fail "the command line's URL did not come back"
  done
  check_settings killed
  echo "crash restart (arrivals) OK"
  exit 0
fi

case $mode in points | coded | told | changed) ;; *) fail "unknown mode $mode" ;; esac

# A window's saved list as the program writes it: geometry, the split and curl boxes ($split,
# $curl), 20 reserved lines, the current item and the queue; an item is 25 fields, each ended by
# 00 01 (0 URL, 3 key, 4 lock, 17 expected hash).
write_list() {
  python3 - "$(list_file 1)" "${split:-1}" "${curl:-0}" "$@" <<'PY'
import sys
path, split, curl, items = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
def item(key, entry):
    url, _, digest = entry.partition('#')
    fields = [b''] * 25
    fields[0], fields[3], fields[4], fields[17] = url.encode(), str(key).encode(), b'0', digest.encode()
    return b''.join(f + b'\x00\x01' for f in fields)
lines = [b'100', b'100', b'600', b'400', split.encode(), curl.encode()] + [b''] * 20
lines += [item(k + 1, entry) for k, entry in enumerate(items)]
open(path, 'wb').write(b''.join(l + b'\n' for l in lines))
PY
}
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
md5() { md5sum "$(served "$1")" | cut -d' ' -f1; }

# ---- killed while a coded answer is written, then started again
if [ "$mode" = coded ]; then
  # A server that sends every whole answer gzip-coded at 2 MB/s and answers ranges plain, as
  # some servers do: the bytes a kill leaves are coded, and a resume of them as plain bytes
  # would make a file that is neither.
  mkdir -p "$work/www/coded"
  coded_port=$(free_port)
  # A program started in the background reads no here-document: the server is a file first.
  cat >"$work/coded.py" <<'PY'
import http.server, os, re, sys, time
root, port = sys.argv[1], int(sys.argv[2])
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args):
        pass
    def answer(self, body):
        path = os.path.join(root, os.path.basename(self.path))
        if not os.path.isfile(path):
            self.send_error(404)
            return
        plain = open(path, 'rb').read()
        m = re.match(r'bytes=(\d+)-(\d*)$', self.headers.get('Range', ''))
        if m:
            first = int(m.group(1))
            last = int(m.group(2)) if m.group(2) else len(plain) - 1
            data = plain[first:last + 1]
            self.send_response(206)
            self.send_header('Content-Range', 'bytes %d-%d/%d' % (first, last, len(plain)))
        else:
            data = open(path + '.gz', 'rb').read()
            self.send_response(200)
            self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Type', 'application/octet-stream')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        if not body:
            return
        for at in range(0, len(data), 32768):
            self.wfile.write(data[at:at + 32768])
            if not m:
                time.sleep(32768 / 2e6)
    def do_GET(self):
        self.answer(True)
    def do_HEAD(self):
        self.answer(False)
http.server.ThreadingHTTPServer(('127.0.0.1', port), Handler).serve_forever()
PY
  own_start python3 "$work/coded.py" "$work/www/coded" "$coded_port" >"$work/out.coded" 2>&1
  waitfor 600 curl -s -o /dev/null "http://127.0.0.1:$coded_port/" || fail "the coded server did not start"
  n=0
  for road in "1 0" "1 1" "0 0" "0 1"; do
    read -r curl split <<<"$road"
    n=$((n + 1))
    name=k$n.bin
    make_file "$name" $((3 * 1024 * 1024)) coded
    gzip -c "$work/www/coded/$name" >"$work/www/coded/$name.gz"
    write_list "http://127.0.0.1:$coded_port/$name"
    start -- "${again[@]}"
    wait_for 120 "$name under way" sh -c "[ \$(stat -c %s '$dl/$name' 2>/dev/null || echo 0) -gt 200000 ]"
    [ "$(size "$dl/$name")" -lt $((3 * 1024 * 1024)) ] || fail "the kill came too late"
    crash "$name (curl $curl, split $split) at $(size "$dl/$name") bytes"
    start -- "${again[@]}"
    wait_for 120 "$name to finish" sh -c "test -z \"\$(ls -A '$conf' | grep '^SDLlist')\" && test -f '$dl/$name' && ! test -e '$dl/~$name'"
    sleep 0.3
    quit
  done
  check_files k1.bin k2.bin k3.bin k4.bin
  check_settings
  echo "crash restart (coded) OK"
  exit 0
fi

# ---- killed at each step of an item's end, on each road, under numbered names and overwrite
if [ "$mode" = told ]; then
  # journal: the end not yet recorded; journaled: recorded, not yet told; logged: the OK line
  # written, not yet marked told. Before the record the item comes back, and its next try
  # finds the file complete (its mark still names the item) or, overwriting, fetches it once
  # more: one line. From the record on it stays ended, and the next start writes the line
  # that was not written. Never a twin, never a second line.
  n=0
  t_ok() { case "$(history_lines "/t$n.bin")" in *"	OK"*) return 0 ;; esac; return 1; }
  # policy curl split point
  for road in "3 0 0 logged" "3 0 1 logged" "3 1 0 logged" "3 1 1 logged" \
    "2 0 0 logged" "2 0 1 logged" "2 1 0 logged" "2 1 1 logged" \
    "3 0 0 journaled" "2 1 1 journaled" "3 0 1 journal" "2 1 0 journal"; do
    read -r policy curl split point <<<"$road"
    n=$((n + 1))
    rm -rf "$dl"/* "$work/history"/*
    rm -f "$conf"/SDLlist_*
    cp "$work/pref.edited" "$pref"
    "$set_pref_lines" "$pref" 79="$policy"
    # Large enough to split five ways; then a small one after it.
    make_file "t$n.bin" 700000 fast
    make_file "u$n.bin" 3000 fast
    write_list "$(url "t$n.bin" x fast)" "$(url "u$n.bin" x fast)"
    if [ "$point" = logged ]; then
      start QUORVIN_PAUSE_AT=logged -- "${again[@]}"
      stop_at logged t_ok
    else
      # The first end of the run is t's.
      start QUORVIN_PAUSE_AT="$point:SDLlist_1" -- "${again[@]}"
      stop_at "$point" true
    fi
    crash "t$n (policy $policy, curl $curl, split $split) at $point"
    start -- "${again[@]}"
    wait_for 120 "u$n" sh -c "test -f '$dl/u$n.bin' && test -z \"\$(ls -A '$conf' | grep '^SDLlist')\""
    sleep 0.3
    quit
    lines=$(history_lines "/t$n.bin" | grep -c . || true)
    [ "$lines" = 1 ] || fail "t$n: $(history_lines "/t$n.bin")"
    if [ "$point" = logged ]; then
      check_files "t$n.bin" "u$n.bin"
    else
      cmp -s "$dl/t$n.bin" "$(served "t$n.bin")" || fail "t$n.bin is not the file served"
      cmp -s "$dl/u$n.bin" "$(served "u$n.bin")" || fail "u$n.bin is not the file served"
      left=$(ls -A "$dl" | grep -v -x -e "t$n.bin" -e "u$n.bin" || true)
      [ -z "$left" ] || fail "left in the download folder: $left"
    fi
  done
  check_settings killed
  echo "crash restart (told) OK"
  exit 0
fi

if [ "$mode" = changed ]; then
  # What a kill leaves (a partial file, or a segment folder) is of the old version; nginx names
  # the new one by another ETag and Last-Modified, and not one byte of the old may stay.
  n=0
  for road in "0 0" "1 0" "0 1" "1 1"; do
    read -r curl split <<<"$road"
    n=$((n + 1))
    rm -rf "$dl"/* "$work/history"/*
    rm -f "$conf"/SDLlist_*
    cp "$work/pref.edited" "$pref"
    name=v$n.bin
    make_file "$name" 1000000 slower
    # An older modification time, so that the new file's cannot fall in the same second.
    touch -d '2 hours ago' "$(served "$name")"
    write_list "$(url "$name" x slower)"
    start -- "${again[@]}"
    wait_for 120 "$name under way" sh -c "test -n \"\$(find '$dl' -type f -size +100k 2>/dev/null)\""
    crash "$name (curl $curl, split $split) half fetched"
    make_file "$name" 1000000 slower
    start -- "${again[@]}"
    wait_for 120 "$name anew" sh -c "cmp -s '$dl/$name' '$(served "$name")' &&
      test -z \"\$(ls -A '$conf' | grep '^SDLlist')\""
    sleep 0.3
    quit
    check_files "$name"
  done
  check_settings killed
  echo "crash restart (changed) OK"
  exit 0
fi

# A taken name still gets a number here: a single transfer killed half-way goes on in its
# own file all the same, and no numbered twin appears.

# 0. Killed right after an item's file is made, on both back ends: the file has its mark from
# its first moment, so the restart goes on with it rather than saving a numbered twin.
for curl in 0 1; do
  name=c$curl.bin
  make_file "$name" 300000 slower
  split=0 curl=$curl write_list "$(url "$name" x slower)"
  start QUORVIN_PAUSE_AT=created -- "${again[@]}"
  wait_for 120 "$name made" stopped
  [ -f "$dl/$name" ] || fail "$name was not made at the pause"
  crash "$name just made (curl $curl)"
  start -- "${again[@]}"
  wait_for 120 "$name to finish" sh -c "test -z \"\$(ls -A '$conf' | grep '^SDLlist')\" && cmp -s '$dl/$name' '$(served "$name")'"
  sleep 0.3
  quit
  check_files "$name"
  rm "$dl/$name"
done

# One window with a small file fetched over one connection (slowly) and a large one fetched
# over five with its MD5 to check.
make_file s.bin 500000 slower
make_file m.bin $((12 * 1024 * 1024))
write_list "$(url s.bin x slower)" "$(url m.bin)#$(md5 m.bin)"

# 1. Killed while the reopened list is being saved again: the list is still there.
# (The write comes at the reopening, or at the latest when the queue starts.)
start QUORVIN_PAUSE_AT=save:SDLlist_1 -- "${again[@]}"
wait_for 120 "the list write" stopped
crash "writing the saved list"
[ -f "$(list_file 1)" ] || fail "the saved list was lost"

# 2. Killed during a single-connection transfer.
start -- "${again[@]}"
wait_for 120 "the single transfer under way" sh -c "[ \$(stat -c %s '$dl/s.bin' 2>/dev/null || echo 0) -gt 50000 ]"
[ "$(size "$dl/s.bin")" -lt 500000 ] || fail "the kill came too late"
crash "single transfer at $(size "$dl/s.bin") bytes"

# 3. Killed in the middle of the join of the five parts.
start QUORVIN_PAUSE_AT=join -- "${again[@]}"
wait_for 120 "the join" stopped
crash "joining"

# 4. Killed while the joined file is checked against its MD5.
start QUORVIN_PAUSE_AT=verify -- "${again[@]}"
wait_for 120 "the verification" stopped
crash "verifying"

# 5. The queue finishes; killed while the settings are written at the quit.
start QUORVIN_PAUSE_AT=save:Quorvin_40.pref -- "${again[@]}"
wait_for 120 "the queue to finish" sh -c "test -z \"\$(ls -A '$conf' | grep '^SDLlist')\" && test -f '$dl/m.bin'"
sleep 0.3
check_files s.bin m.bin
case "$(history_lines /m.bin)" in *"OK 分割DL検証済"*) ;; *) fail "m.bin was not verified" ;; esac
own_kill TERM "$app"
wait_for 120 "the settings write" stopped
crash "writing the settings"
check_settings killed

# 6. A clean start and quit after all that.
start
sleep 1
quit
check_settings
check_files s.bin m.bin
echo "crash restart (points) OK"

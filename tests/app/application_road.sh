#!/usr/bin/env bash
# The main road through the real program: a first start writes the default settings; the
# second, with the start-up download window and automatic download switched on, takes a URL
# from its command line into the window's queue, fetches it from a loopback server, and leaves
# the file in the download folder and a line in the day's history.
set -euo pipefail
quorvin=$1
. "$(dirname "$0")/../support/own_processes.sh"
work=$(mktemp -d)
trap 'own_end_all; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/out" ] && cat "$work/out" >&2; exit 1; }

home=$work/home
mkdir -p "$home" "$work/run" "$work/www" "$work/dl" "$work/history"
chmod 700 "$work/run"
. "$(dirname "$0")/program_runs.sh"

# First start: no settings yet; the quit writes the defaults.
pref=$home/.config/Quorvin/Quorvin_40.pref
start
for _ in $(seq 1 600); do [ -d "$home/.config/Quorvin" ] && break; sleep 0.1; done
sleep 1
quit
[ -f "$pref" ] || fail "the first start wrote no settings"

# Settings lines (CR-separated): 13 start-up download window, 18 automatic download,
# 22 download folder, 131 history folder.
"$(dirname "$0")/set_pref_lines.py" "$pref" 13=1 18=1 22="$work/dl" 131="$work/history"

head -c 300000 /dev/urandom >"$work/www/road.bin"
own_start python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/www" >"$work/http" 2>&1
port=
for _ in $(seq 1 600); do
  port=$(sed -n 's/.*port \([0-9][0-9]*\).*/\1/p' "$work/http" | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the loopback server did not start"
url="http://127.0.0.1:$port/road.bin"

# Second start: the URL goes to the start-up window; automatic download starts it.
start "\$URL $url"
for _ in $(seq 1 600); do
  if cmp -s "$work/dl/road.bin" "$work/www/road.bin" &&
    grep -rqs "road.bin" "$work/history/logs"; then break; fi
  own_alive "$app" || fail "the program ended"
  sleep 0.1
done
cmp -s "$work/dl/road.bin" "$work/www/road.bin" || fail "the file on disk is not the file served"
line=$(grep -rhs "road.bin" "$work/history/logs" | head -1)
[ -n "$line" ] || fail "no history line"
case "$line" in *"	OK	"*"$url"*) ;; *) fail "the history line is not an OK line for the URL: $line" ;; esac
quit
echo "application road OK: $line"

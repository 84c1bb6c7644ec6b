#!/usr/bin/env bash
# Starts of the real program on an X server of its own, driven by synthetic pointer and key
# input, against a loopback server:
# 1. a first start with a URL: the first-run dialog is answered with neither window chosen, a
#    download window opens with the URL, and its download button (Return) fetches the file;
# 2. a start with no window chosen (the choice just stored) opens a download window all the
#    same; a local API message from another user's connection queues nothing, one that our
#    user's shell sends and closes at once queues its URL;
# 3. with that window closed (the drop window keeps the program running: the last window's
#    close would end it), a later start without arguments brings up a download window in the
#    running instance.
set -euo pipefail
quorvin=$1
here=$(dirname "$0")
for tool in Xvfb xauth xwininfo mcookie python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
python3 -c 'import ctypes; ctypes.CDLL("libXtst.so.6")' 2>/dev/null ||
  { echo "SKIP: libXtst is not installed"; exit 77; }
. "$here/../support/own_processes.sh"
work=$(mktemp -d)
trap 'own_end_all; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/out" ] && cat "$work/out" >&2
  [ -z "${display:-}" ] || DISPLAY=$display xwininfo -root -children >&2 || true
  exit 1
}

. "$here/program_runs.sh"
start_xvfb
input() { DISPLAY=$display "$here/x_input.py" "$@"; }

# Viewable top-level windows as "ID NAME WIDTHxHEIGHT X Y".
windows() {
  DISPLAY=$display xwininfo -root -children | sed -n \
    's/^ *\(0x[0-9a-f]*\) "\([^"]*\)".* \([0-9]*x[0-9]*\)+-*[0-9]*+-*[0-9]* *+\(-*[0-9]*\)+\(-*[0-9]*\)$/\1 \2 \3 \4 \5/p' |
    while read -r id name size x y; do
      if DISPLAY=$display xwininfo -id "$id" | grep -q "IsViewable"; then
        echo "$id $name $size $x $y"
      fi
    done
}
window() { windows | awk -v k="$1" '$2 == k || $3 == k' | head -1; }
shown() { [ -n "$(window "$1")" ]; }
# Return in the download window: the pointer over it gives it the keyboard, and its download
# button is the default button.
press_download() {
  local w
  w=$(window Downloader)
  read -r _ _ size x y <<<"$w"
  input move $((x + ${size%x*} / 2)) $((y + 8))
  input key Return
}

home=$work/home
mkdir -p "$home" "$work/run" "$work/www"
chmod 700 "$work/run"
platform=xcb
app_env=(DISPLAY="$display" XAUTHORITY="$XAUTHORITY")

head -c 100000 /dev/urandom >"$work/www/first.bin"
head -c 100000 /dev/urandom >"$work/www/api.bin"
own_start python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/www" >"$work/http" 2>&1
port=
waitfor 600 grep -q "port [0-9]" "$work/http" || fail "the loopback server did not start"
port=$(sed -n 's/.*port \([0-9][0-9]*\).*/\1/p' "$work/http" | head -1)
downloads=$home/Documents/Quorvin/Quorvin\ Downloads

# 1. First start with a URL; OK in the first-run dialog with neither box ticked.
start "\$URL http://127.0.0.1:$port/first.bin"
waitfor 600 shown 415x187 || fail "no first-run dialog"
read -r _ _ _ x y <<<"$(window 415x187)"
shown Downloader && fail "a download window before the dialog was answered"
input click $((x + 306 + 43)) $((y + 147 + 10))
waitfor 600 shown Downloader || fail "no download window for the command line's URL"
press_download
waitfor 600 cmp -s "$downloads/first.bin" "$work/www/first.bin" ||
  fail "the first start did not download its URL"
quit

# 2. Started again with no window chosen it opens the download window, since the menus are
# the windows'; the local API serves its own user's usual sender (a shell redirect: connect,
# send, close at once) and closes at once a connection that another user's sender holds open.
# Both go to this run's own port only.
send() { printf '%s' "$1" >"/dev/tcp/127.0.0.1/$api_port"; }
# Keeps its end open until the program closes the connection.
send_and_wait() (exec 3<>"/dev/tcp/127.0.0.1/$api_port" && printf '%s' "$1" >&3 && timeout 60 cat <&3 >/dev/null)
start
waitfor 600 test -S "$work/run/quorvin.sock" || fail "the second run did not start"
waitfor 600 api_listening || fail "the local API does not listen on its port $api_port"
waitfor 600 shown Downloader || fail "a start with no window chosen showed none"
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  setpriv --reuid=65534 --regid=65534 --clear-groups bash -c \
    "api_port=$api_port; $(declare -f send_and_wait); send_and_wait '\$URL http://127.0.0.1:$port/stranger.bin'" \
    2>/dev/null || true
  sleep 1  # a served message would queue its URL ahead of the next one: see below
else
  echo "another user's local API message not tried: needs root and setpriv"
fi
send "\$URL http://127.0.0.1:$port/api.bin" || fail "the local API message could not be sent"
press_download
waitfor 600 cmp -s "$downloads/api.bin" "$work/www/api.bin" ||
  fail "the local API's URL was not queued"
grep -q stranger.bin "$work/http" && fail "the stranger's URL was fetched"
quit

# 3. A later start without arguments: the running instance brings up a download window.
"$here/set_pref_lines.py" "$home/.config/Quorvin/Quorvin_40.pref" 13=1 41=1  # both windows
start
waitfor 600 test -S "$work/run/quorvin.sock" || fail "the third run did not start"
waitfor 600 shown Downloader || fail "a start with both windows chosen showed no download window"
read -r _ _ size x y <<<"$(window Downloader)"
input move $((x + ${size%x*} / 2)) $((y + 8))
input key ctrl+w
closed() { ! shown Downloader; }
waitfor 600 closed || fail "Ctrl+W did not close the download window"
sleep 1
own_alive "$app" || fail "the program ended with its drop window open"
running=$app
rc=0
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QUORVIN_API_PORT="$api_port" \
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" "$quorvin" >"$work/second" 2>&1 ||
  rc=$?
[ $rc = 0 ] || fail "the second start gave $rc: $(cat "$work/second")"
waitfor 600 shown Downloader || fail "the second start brought up no download window"
app=$running
quit
echo "start-up road OK"

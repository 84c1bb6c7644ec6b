#!/usr/bin/env bash
# window_life.sh QUORVIN MODE: the real program on an X server of its own, driven by synthetic
# pointer and key input, against a loopback server. MODE:
#   about       the about window of a first start clicked, or closed by a window manager's
#               request: the program runs on, asks the first-run question and fetches the
#               command line's URL; at a later start the about window (from the menu) closed
#               either way leaves the download window running, and the download window's close
#               ends the program though the about window is open;
#   own_close   with the window's close after its downloads ticked, the window that closes
#               itself leaves the program running: the local API and a later start each get a
#               window for their URL; the user's Ctrl+W on the last window then ends it;
#   places      places stored on a larger screen (download, drop, log, scrap, a saved list's
#               window) open whole on this one; the log and scrap windows without a stored
#               place keep clear of the download window's menu bar and URL field;
#   failures    a display that refuses the program's authorization and a framebuffer platform
#               without a framebuffer: one line naming the cause, status 1.
set -euo pipefail
quorvin=$1
mode=$2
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
  [ -f "$work/out" ] && tail -30 "$work/out" >&2
  [ -z "${display:-}" ] || DISPLAY=$display xwininfo -root -children >&2 || true
  exit 1
}

. "$here/program_runs.sh"
start_xvfb
screen_w=1280 screen_h=1024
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
# window KEY: the first of them whose name or size is KEY, or whose size starts with KEY ("448x").
window() { windows | awk -v k="$1" '$2 == k || $3 == k || (k ~ /x$/ && index($3, k) == 1)' | head -1; }
shown() { [ -n "$(window "$1")" ]; }
hidden() { ! shown "$1"; }
running() { own_alive "$app"; }
gone() { ! running; }
# over NAME: the pointer over the window's middle, which gives it the keys.
over() {
  local size x y
  read -r _ _ size x y <<<"$(window "$1")"
  input move $((x + ${size%x*} / 2)) $((y + 40))
}
# key_on NAME KEYS: keys to the window of that title or size.
key_on() {
  over "$1"
  input key "$2"
}
press_download() { key_on Downloader Return; }
# ended_by WHAT: the program ended by itself with status 0.
ended_by() {
  waitfor 300 gone || fail "$1: still running 30 s after it"
  local rc=0
  own_wait "$app" || rc=$?
  [ $rc = 0 ] || fail "$1: the program gave $rc"
}
# later_start ARGS...: a second start, which hands its arguments to the running program.
later_start() {
  local rc=0
  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QUORVIN_API_PORT="$api_port" \
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    LSAN_OPTIONS="${LSAN_OPTIONS:-}" "$quorvin" "$@" >"$work/second" 2>&1 || rc=$?
  [ $rc = 0 ] || fail "the later start gave $rc: $(cat "$work/second")"
}
send() { printf '%s' "$1" >"/dev/tcp/127.0.0.1/$api_port"; }

home=$work/home
mkdir -p "$home" "$work/run" "$work/www"
chmod 700 "$work/run"
pref=$home/.config/Quorvin/Quorvin_40.pref
platform=xcb
app_env=(DISPLAY="$display" XAUTHORITY="$XAUTHORITY")
downloads=$home/Documents/Quorvin/Quorvin\ Downloads
for f in first api later; do head -c 100000 /dev/urandom >"$work/www/$f.bin"; done
own_start python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/www" >"$work/http" 2>&1
waitfor 300 grep -q "port [0-9]" "$work/http" || fail "the loopback server did not start"
port=$(sed -n 's/.*port \([0-9][0-9]*\).*/\1/p' "$work/http" | head -1)
url() { echo "http://127.0.0.1:$port/$1.bin"; }
fetched() { cmp -s "$downloads/$1.bin" "$work/www/$1.bin"; }

# first_start ARGS...: a fresh home's first start, its first-run dialog answered with OK and
# neither window ticked.
answer_first_run() {
  waitfor 300 shown 415x187 || fail "no first-run dialog"
  local x y
  read -r _ _ _ x y <<<"$(window 415x187)"
  input click $((x + 306 + 43)) $((y + 147 + 10))
  waitfor 300 hidden 415x187 || fail "the first-run dialog did not close"
}
first_start() {
  rm -rf "$home" && mkdir -p "$home"
  start "$@"
  answer_first_run
  waitfor 300 shown Downloader || fail "the first-run answer opened no download window"
}

# about_off HOW: the about window closed by a click on it or by a window manager's request.
about_off() {
  local id size x y
  read -r id _ size x y <<<"$(window 376x155)"
  case $1 in
    click) input click $((x + 60)) $((y + 60)) ;;
    wm) DISPLAY=$display "$here/x_close.py" "$id" ;;
  esac
  waitfor 300 hidden 376x155 || fail "$1: the about window did not close"
}

case $mode in
about)
  for how in click wm; do
    rm -rf "$home" "$work/run/"* && mkdir -p "$home"
    start "$(url first)"
    waitfor 300 shown 376x155 || fail "$how: no about window at the first start"
    about_off "$how"
    answer_first_run
    running || fail "$how: the program ended with the about window's close"
    waitfor 300 shown Downloader || fail "$how: no download window for the command line's URL"
    press_download
    waitfor 300 fetched first || fail "$how: the command line's URL was not fetched"
    rm -f "$downloads/first.bin"
    quit
    # A later start: the about window from the menu (Extra, its second item), closed; the
    # download window stays, and its Ctrl+W ends the program though the about window is open.
    command -v xdotool >/dev/null || { echo "the later start's about window not tried: no xdotool"; continue; }
    start
    waitfor 300 shown Downloader || fail "$how: a later start showed no download window"
    for close in "$how" last; do
      over Downloader
      DISPLAY=$display xdotool key --delay 150 alt Left Down Down Return
      waitfor 300 shown 376x155 || fail "$how: the menu's about command showed no about window"
      [ "$close" = last ] && break
      about_off "$how"
      sleep 1
      running || fail "$how: a later start ended with the about window's close"
      shown Downloader || fail "$how: the download window went with the about window"
    done
    # The close button's request (Ctrl+W would close the front window: the about window).
    read -r id _ <<<"$(window Downloader)"
    DISPLAY=$display "$here/x_close.py" "$id"
    ended_by "$how: the download window's close beside the about window"
  done
  ;;
own_close)
  first_start
  quit
  "$here/set_pref_lines.py" "$pref" 102=1  # the window closes after its downloads
  start "$(url first)"
  waitfor 300 shown Downloader || fail "no download window for the command line's URL"
  press_download
  waitfor 300 fetched first || fail "the command line's URL was not fetched"
  waitfor 300 hidden Downloader || fail "the window did not close after its downloads"
  sleep 2
  running || fail "the program ended with the window that closed itself"
  api_listening || fail "the local API went with the window that closed itself"
  send "\$URL $(url api)" || fail "the local API refused its message"
  waitfor 300 shown Downloader || fail "the local API's URL opened no window"
  press_download
  waitfor 300 fetched api || fail "the local API's URL was not fetched"
  waitfor 300 hidden Downloader || fail "the local API's window did not close after its download"
  sleep 1
  running || fail "the program ended with the local API's window"
  later_start "$(url later)"
  waitfor 300 shown Downloader || fail "the later start's URL opened no window"
  press_download
  waitfor 300 fetched later || fail "the later start's URL was not fetched"
  waitfor 300 hidden Downloader || fail "the later start's window did not close"
  sleep 1
  running || fail "the program ended with the later start's window"
  # The user's own close of the last window ends it.
  later_start
  waitfor 300 shown Downloader || fail "a plain later start brought up no window"
  key_on Downloader ctrl+w
  ended_by "Ctrl+W on the last window"
  ;;
places)
  # whole NAME: the window lies whole on the screen.
  on_screen() {
    local w size x y
    w=$(window "$1")
    [ -n "$w" ] || return 1
    read -r _ _ size x y <<<"$w"
    local width=${size%x*} height=${size#*x}
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le $screen_w ] &&
      [ $((y + height)) -le $screen_h ]
  }
  whole() {
    [ -n "$(window "$1")" ] || fail "no window $1"
    on_screen "$1" || fail "$1 is not whole on the screen: $(window "$1")"
  }
  first_start
  quit
  # Places stored on a larger screen: each window's far corner off this one.
  "$here/set_pref_lines.py" "$pref" 3=990 4=1200 5=455 13=1 41=1 36=1500 37=1100 \
    49=1100 50=900 51=519 52=369 54=1250 55=1000 56=448 57=183
  start
  waitfor 300 shown Downloader || fail "no download window"
  waitfor 300 shown 40x40 || fail "no drop window"
  whole Downloader
  whole 40x40
  key_on Downloader ctrl+l
  waitfor 300 shown 448x || fail "Ctrl+L showed no log window"
  whole 448x
  key_on Downloader ctrl+b
  waitfor 300 shown ScrapWindow || fail "Ctrl+B showed no scrap window"
  whole ScrapWindow
  quit
  # Without stored places: clear of the download window's top (its menu bar and URL field).
  "$here/set_pref_lines.py" "$pref" 3=60 4=40 5=455 41=0 49=0 50=0 51=0 52=0 54=0 55=0 56=0 57=0
  start
  waitfor 300 shown Downloader || fail "no download window"
  read -r _ _ dsize dx dy <<<"$(window Downloader)"
  # clear NAME: the window covers no part of the download window's top 70 pixels.
  clear_of_top() {
    local size x y
    read -r _ _ size x y <<<"$(window "$1")"
    if [ "$x" -lt $((dx + ${dsize%x*})) ] && [ $((x + ${size%x*})) -gt "$dx" ] &&
      [ "$y" -lt $((dy + 70)) ] && [ $((y + ${size#*x})) -gt "$dy" ]; then
      fail "$1 ($size+$x+$y) covers the download window's top ($dsize+$dx+$dy)"
    fi
  }
  key_on Downloader ctrl+l
  waitfor 300 shown 448x || fail "Ctrl+L showed no log window"
  clear_of_top 448x
  whole 448x
  key_on Downloader ctrl+b
  waitfor 300 shown ScrapWindow || fail "Ctrl+B showed no scrap window"
  clear_of_top ScrapWindow
  whole ScrapWindow
  quit
  # A saved list's window, its place stored off this screen.
  "$here/set_pref_lines.py" "$pref" 84=1
  start "http://127.0.0.1:9/kept.bin"
  waitfor 300 shown Downloader || fail "no download window for the list"
  quit
  list=$(find "$home/.config/Quorvin" -name 'SDLlist_[0-9]*' ! -name '*.ended' | head -1)
  [ -n "$list" ] || fail "no saved list was written"
  # Its first lines are the window's top and left.
  python3 - "$list" <<'PLACE'
import sys
path = sys.argv[1]
with open(path, 'rb') as f:
    lines = f.read().split(b'\n')
lines[0:2] = [b'1000', b'1150']
with open(path, 'wb') as f:
    f.write(b'\n'.join(lines))
PLACE
  start
  waitfor 300 shown Downloader || fail "the saved list's window did not open"
  # Placed once the list's first slice is read.
  waitfor 300 on_screen Downloader || true
  whole Downloader
  quit
  ;;
failures)
  # An authorization the display refuses: no cookie for it.
  : >"$work/no-cookie"
  rc=0
  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QUORVIN_API_PORT="$api_port" \
    DISPLAY="$display" XAUTHORITY="$work/no-cookie" QT_QPA_PLATFORM=xcb \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
    "$quorvin" >"$work/first" 2>&1 || rc=$?
  [ $rc = 1 ] || fail "a display that refused the authorization gave $rc: $(cat "$work/first")"
  [ "$(wc -l <"$work/first")" = 1 ] &&
    grep -q "^quorvin: the display $display refused the program's authorization" "$work/first" ||
    fail "a refused authorization was not named, once: $(cat "$work/first")"
  # A framebuffer platform with no framebuffer.
  rc=0
  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QUORVIN_API_PORT="$api_port" \
    QT_QPA_PLATFORM="linuxfb:fb=$work/no-framebuffer" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
    "$quorvin" >"$work/first" 2>&1 || rc=$?
  [ $rc = 1 ] || fail "a framebuffer platform without a framebuffer gave $rc: $(cat "$work/first")"
  [ "$(cat "$work/first")" = "quorvin: no screen to draw on" ] ||
    fail "a missing framebuffer was not named, once: $(cat "$work/first")"
  [ ! -e "$pref" ] || fail "a start that could not draw wrote the settings"
  ;;
*) fail "no such mode: $mode" ;;
esac
echo "window life $mode OK"

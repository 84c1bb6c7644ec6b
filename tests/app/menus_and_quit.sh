#!/usr/bin/env bash
# The real program on an X server of its own, driven by synthetic pointer and key input:
# 1. a first start answered with neither window ticked opens a download window all the same,
#    and so does every later plain start;
#    Ctrl+W on that only window ends the program with status 0, the settings written;
# 2. the drop window's menu, opened by a right click or by a press held past the hold time and
#    kept open past it, closed by Escape, by a click outside or by its Quit item, or left open
#    (a popup menu takes the keys while it is open: SIGTERM then), or its first item chosen by
#    key or by a click (a new download window); then Ctrl+Q or SIGTERM: the process ends within
#    seconds with status 0, the settings written; Ctrl+W on the download window leaves the drop
#    window running, and Ctrl+W on the drop window then ends the program as the last window;
# 3. a second start without a display hands its URL over and ends with 0; a first start
#    without a display says so and ends with 1, and so does one whose platform plugin is
#    missing, naming it.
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
  [ -f "$work/out" ] && tail -30 "$work/out" >&2
  exit 1
}

. "$here/program_runs.sh"
start_xvfb
input() { DISPLAY=$display "$here/x_input.py" "$@"; }
# Viewable top-level windows as "WIDTHxHEIGHT X Y" (a menu is one too).
windows() {
  DISPLAY=$display xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .* \([0-9]*x[0-9]*\)+-*[0-9]*+-*[0-9]* *+\(-*[0-9]*\)+\(-*[0-9]*\)$/\1 \2 \3 \4/p' |
    while read -r id size x y; do
      if DISPLAY=$display xwininfo -id "$id" | grep IsViewable >/dev/null; then echo "$size $x $y"; fi
    done
}
count() { windows | wc -l; }
more_than() { [ "$(count)" -gt "$1" ]; }
exactly() { [ "$(count)" -eq "$1" ]; }
downloader() { DISPLAY=$display xwininfo -name Downloader 2>/dev/null | grep IsViewable >/dev/null; }
gone() { ! own_alive "$app"; }

home=$work/home
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
pref=$home/.config/Quorvin/Quorvin_40.pref
platform=xcb
app_env=(DISPLAY="$display" XAUTHORITY="$XAUTHORITY")

# 1. The first run: OK in the first-run dialog with neither box ticked.
start
sized() { [ -n "$(windows | awk -v s="$1" '$1 == s')" ]; }
waitfor 600 sized 415x187 || fail "no first-run dialog"
read -r _ x y <<<"$(windows | awk '$1 == "415x187" { print; exit }')"
input click $((x + 306 + 43)) $((y + 147 + 10))
waitfor 600 downloader || fail "the first run's answer with no window ticked left none to reach"
quit
start
waitfor 600 downloader || fail "a plain start with no window ticked showed none"
quit

# Ctrl+W on the last window: the program quits as from the menu.
# ctrl_w_on NAME: the key over the window of that title.
ctrl_w_on() {
  local x y
  read -r x y <<<"$(DISPLAY=$display xwininfo -name "$1" |
    sed -n 's/.*Absolute upper-left [XY]: *\(-*[0-9]*\)/\1/p' | tr '\n' ' ')"
  input move $((x + 60)) $((y + 60))
  input key ctrl+w
}
# ended_by WHAT: the program ended by itself with status 0 and wrote the settings.
ended_by() {
  waitfor 600 gone || fail "$1: still running 60 s after the last window closed"
  local rc=0
  own_wait "$app" || rc=$?
  [ $rc = 0 ] || fail "$1: the quit gave $rc"
  [ "$(stat -c %Y "$pref")" -gt 946684800 ] || fail "$1: the quit did not write the settings"
  echo "$1: ended, settings written"
}
start
waitfor 600 downloader || fail "no download window for Ctrl+W"
sleep 1
gone && fail "the start ended by itself"
touch -d '2000-01-01' "$pref"
ctrl_w_on Downloader
ended_by "Ctrl+W on the only window"

# 2. With the drop window as well: its menu, then the quit.
"$here/set_pref_lines.py" "$pref" 13=1 41=1 36=1000 37=100 38=40 39=40
drop_x=620 drop_y=320
# The zone's menu by each road and each end; then how the program is asked to quit.
cases=(
  "right-soon ctrl-q"
  "right-escape ctrl-q"
  "right-outside sigterm"
  "right-item none"
  "hold-escape ctrl-q"
  "hold-outside sigterm"
  "right-open sigterm"
  "hold-newkey ctrl-q"
  "hold-newclick sigterm"
  "right-newclick ctrl-q"
)
for c in "${cases[@]}"; do
  read -r menu ask <<<"$c"
  start
  waitfor 600 downloader || fail "$c: no download window"
  waitfor 600 sized 40x40 || fail "$c: no drop window"
  read -r _ drop_x drop_y <<<"$(windows | awk '$1 == "40x40" { print; exit }')"
  before=$(count)
  shown=$(windows)
  touch -d '2000-01-01' "$pref"
  case $menu in
    right-*) input click $((drop_x + 20)) $((drop_y + 20)) 3 ;;
    hold-*) input press $((drop_x + 20)) $((drop_y + 20)) 1 ;;
  esac
  waitfor 600 more_than "$before" || fail "$c: the menu did not open"
  read -r _ menu_x menu_y <<<"$(windows | grep -vxF "$shown" | head -1)"
  # Past the zone's hold time with the menu open, but for the Escape that comes at once.
  [ "$menu" = right-soon ] || sleep 1.2
  [ "$(count)" -eq $((before + 1)) ] || fail "$c: $(count) windows, a menu opened inside the menu"
  case $menu in
    hold-*) input release 1 ;;
  esac
  case $menu in
    *-escape | *-soon) input key Escape ;;
    *-outside) input click 5 1000 ;;
    *-item) input key Up && input key Return ;;  # the last item: Quit
    *-newkey) input key Down && input key Return ;;  # the first: New Download Window
    *-newclick) input click $((menu_x + 30)) $((menu_y + 12)) ;;
  esac
  case $menu in
    *-new*)
      # The menu gone, a new download window in its place.
      waitfor 600 exactly $((before + 1)) || fail "$c: $(count) windows, no new download window"
      sleep 1.2
      [ "$(count)" -eq $((before + 1)) ] || fail "$c: the menu opened again after it closed"
      ;;
  esac
  if [ "$menu" != right-open ] && [ "$menu" != right-item ] && [ "${menu#*-new}" = "$menu" ]; then
    waitfor 600 exactly "$before" || fail "$c: the menu did not close"
    sleep 1.2  # nothing opens it again
    [ "$(count)" -eq "$before" ] || fail "$c: the menu opened again after it closed"
  fi
  case $ask in
    ctrl-q)
      read -r x y <<<"$(DISPLAY=$display xwininfo -name Downloader |
        sed -n 's/.*Absolute upper-left [XY]: *\(-*[0-9]*\)/\1/p' | tr '\n' ' ')"
      input move $((x + 60)) $((y + 60))
      input key ctrl+q
      ;;
    sigterm) own_kill TERM "$app" ;;
  esac
  waitfor 600 gone || fail "$c: still running 60 s after the quit"
  rc=0
  own_wait "$app" || rc=$?
  [ $rc = 0 ] || fail "$c: the quit gave $rc"
  [ "$(stat -c %Y "$pref")" -gt 946684800 ] || fail "$c: the quit did not write the settings"
  echo "$c: ended, settings written"
done
# The drop window is a window too: it keeps the program running, and closing it last quits.
start
waitfor 600 downloader || fail "no download window beside the drop window"
waitfor 600 sized 40x40 || fail "no drop window beside the download window"
ctrl_w_on Downloader
waitfor 600 eval '! downloader' || fail "Ctrl+W did not close the download window"
sleep 1
gone && fail "the program ended with the drop window still open"
touch -d '2000-01-01' "$pref"
read -r _ drop_x drop_y <<<"$(windows | awk '$1 == "40x40" { print; exit }')"
input move $((drop_x + 20)) $((drop_y + 20))
input key ctrl+w
ended_by "Ctrl+W on the drop window, the last one"

# 3. Without a display: a second start hands over, a first start says why it cannot run.
start
waitfor 600 test -S "$work/run/quorvin.sock" || fail "the instance did not listen"
waitfor 600 downloader || fail "no download window"
before=$(count)
rc=0
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QUORVIN_API_PORT="$api_port" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
  "$quorvin" "http://127.0.0.1:9/handed-over.bin" >"$work/second" 2>&1 || rc=$?
[ $rc = 0 ] || fail "the second start without a display gave $rc: $(cat "$work/second")"
waitfor 600 more_than "$before" || fail "the handed-over URL opened no window"
quit
rc=0
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QUORVIN_API_PORT="$api_port" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
  "$quorvin" >"$work/first" 2>&1 || rc=$?
[ $rc = 1 ] || fail "a first start without a display gave $rc: $(cat "$work/first")"
[ "$(cat "$work/first")" = "quorvin: no display to show the windows on: DISPLAY is not set" ] ||
  fail "a first start without a display did not say why, once: $(cat "$work/first")"
# A missing platform plugin is named as the cause, though the display is there.
rc=0
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QUORVIN_API_PORT="$api_port" \
  DISPLAY="$display" XAUTHORITY="$XAUTHORITY" QT_QPA_PLATFORM=nosuchplugin \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
  "$quorvin" >"$work/first" 2>&1 || rc=$?
[ $rc = 1 ] || fail "a start without its platform plugin gave $rc: $(cat "$work/first")"
[ "$(wc -l <"$work/first")" = 1 ] &&
  grep -q '^quorvin: the toolkit has no platform plugin "nosuchplugin"' "$work/first" ||
  fail "a start without its platform plugin did not name it, once: $(cat "$work/first")"
echo "menus and quit OK"

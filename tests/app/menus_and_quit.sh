#!/usr/bin/env bash
# The real program on an X server of its own, driven by synthetic pointer and key input:
# 1. a first start answered with neither window ticked opens a download window all the same,
#    and so does every later plain start;
# 2. the drop window's menu, opened by a right click or by a press held past the hold time and
#    kept open past it, closed by Escape, by a click outside or by its Quit item, or left open
#    (a popup menu takes the keys while it is open: SIGTERM then); then Ctrl+Q or SIGTERM: the
#    process ends within seconds with status 0, the settings written;
# 3. a second start without a display hands its URL over and ends with 0; a first start
#    without a display says so and ends with 1.
set -euo pipefail
quorvin=$1
here=$(dirname "$0")
for tool in Xvfb xauth xwininfo mcookie python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
python3 -c 'import ctypes; ctypes.CDLL("libXtst.so.6")' 2>/dev/null ||
  { echo "SKIP: libXtst is not installed"; exit 77; }
work=$(mktemp -d)
pids=()
trap 'kill -9 "${pids[@]}" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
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
gone() { ! kill -0 "$app" 2>/dev/null; }

home=$work/home
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
pref=$home/.config/Quorvin/Quorvin_40.pref
platform=xcb
app_env=(DISPLAY="$display" XAUTHORITY="$XAUTHORITY")

# 1. The first run: OK in the first-run dialog with neither box ticked.
start
sized() { [ -n "$(windows | awk -v s="$1" '$1 == s')" ]; }
waitfor 150 sized 415x187 || fail "no first-run dialog"
read -r _ x y <<<"$(windows | awk '$1 == "415x187" { print; exit }')"
input click $((x + 306 + 43)) $((y + 147 + 10))
waitfor 100 downloader || fail "the first run's answer with no window ticked left none to reach"
quit
start
waitfor 100 downloader || fail "a plain start with no window ticked showed none"
quit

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
)
for c in "${cases[@]}"; do
  read -r menu ask <<<"$c"
  start
  waitfor 100 downloader || fail "$c: no download window"
  waitfor 100 sized 40x40 || fail "$c: no drop window"
  read -r _ drop_x drop_y <<<"$(windows | awk '$1 == "40x40" { print; exit }')"
  before=$(count)
  touch -d '2000-01-01' "$pref"
  case $menu in
    right-*) input click $((drop_x + 20)) $((drop_y + 20)) 3 ;;
    hold-*) input press $((drop_x + 20)) $((drop_y + 20)) 1 ;;
  esac
  waitfor 30 more_than "$before" || fail "$c: the menu did not open"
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
  esac
  if [ "$menu" != right-open ] && [ "$menu" != right-item ]; then
    waitfor 30 exactly "$before" || fail "$c: the menu did not close"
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
    sigterm) kill -TERM "$app" ;;
  esac
  waitfor 100 gone || fail "$c: still running 10 s after the quit"
  rc=0
  wait "$app" || rc=$?
  [ $rc = 0 ] || fail "$c: the quit gave $rc"
  [ "$(stat -c %Y "$pref")" -gt 946684800 ] || fail "$c: the quit did not write the settings"
  echo "$c: ended, settings written"
done

# 3. Without a display: a second start hands over, a first start says why it cannot run.
start
waitfor 100 test -S "$work/run/quorvin.sock" || fail "the instance did not listen"
waitfor 100 downloader || fail "no download window"
before=$(count)
rc=0
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QUORVIN_API_PORT="$api_port" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
  "$quorvin" "http://127.0.0.1:9/handed-over.bin" >"$work/second" 2>&1 || rc=$?
[ $rc = 0 ] || fail "the second start without a display gave $rc: $(cat "$work/second")"
waitfor 100 more_than "$before" || fail "the handed-over URL opened no window"
quit
rc=0
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QUORVIN_API_PORT="$api_port" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
  "$quorvin" >"$work/first" 2>&1 || rc=$?
[ $rc = 1 ] || fail "a first start without a display gave $rc: $(cat "$work/first")"
grep -q "quorvin: no display to show the windows on: DISPLAY is not set" "$work/first" ||
  fail "a first start without a display did not say why: $(cat "$work/first")"
echo "menus and quit OK"

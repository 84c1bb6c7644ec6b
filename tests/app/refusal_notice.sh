#!/usr/bin/env bash
# The real program flooded with refused local API messages on an X server of its own: three
# hundred connect-send-close senders of a line that is no URL, besides a refused URL on the
# first start's command line, a later start's and a document's. Every refusal goes to one
# notice box and none holds the loop: the program serves a sender right after, a valid URL is
# queued at once (the program stops itself as it queues it), the X server never shows
# more than the one box, and the quit saves the queue.
set -euo pipefail
quorvin=$1
for tool in Xvfb xauth xwininfo mcookie python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
. "$(dirname "$0")/../support/own_processes.sh"
work=$(mktemp -d)
trap 'own_end_all; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/out" ] && tail -30 "$work/out" >&2; exit 1; }

. "$(dirname "$0")/program_runs.sh"
start_xvfb
home=$work/home
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
conf=$home/.config/Quorvin
pref=$conf/Quorvin_40.pref
# The program's boxes (their title is the program's name).
boxes() {
  DISPLAY="$display" XAUTHORITY="$XAUTHORITY" xwininfo -root -tree |
    grep -c '"Quorvin": ("quorvin" "Quorvin")' || true
}
# Counted at each try: the local API listens before the first windows and the command line.
boxes_are() { [ "$(boxes)" -eq "$1" ]; }
state() { own_is "$app" && own_stat "$app" | cut -d" " -f1; }
stopped() { [ "$(state)" = T ]; }
send() { printf '%s' "$1" >"/dev/tcp/127.0.0.1/$api_port"; }
# Keeps its end open until the program closes the connection: it answers only from a free loop.
send_and_wait() (exec 3<>"/dev/tcp/127.0.0.1/$api_port" && printf '%s' "$1" >&3 && timeout 60 cat <&3 >/dev/null)

# First start writes the defaults; then the start-up download window (line 13) and saved
# window lists (84) are switched on.
start
waitfor 600 test -d "$conf" || fail "the first start made no settings folder"
sleep 1
quit
[ -f "$pref" ] || fail "the first start wrote no settings"
"$(dirname "$0")/set_pref_lines.py" "$pref" 13=1 84=1

platform=xcb
app_env=(DISPLAY="$display" XAUTHORITY="$XAUTHORITY" QUORVIN_PAUSE_AT=queued)
start '$URL htp:/from-the-command-line'
waitfor 600 api_listening || fail "the local API does not listen on its port $api_port"
waitfor 600 boxes_are 1 || fail "the command line's refusal shows $(boxes) boxes"

most=0
for i in $(seq 1 300); do
  send "\$URL htp:/not-a-url-$i" || fail "sender $i could not send"
  if [ $((i % 50)) = 0 ]; then
    n=$(boxes)
    [ "$n" -gt "$most" ] && most=$n
  fi
done
send_and_wait '$URL htp:/the-last-refused' || fail "the program did not serve a sender after the flood"
n=$(boxes)
[ "$n" -gt "$most" ] && most=$n
[ "$most" = 1 ] || fail "the flood raised $most boxes at once"

# A valid URL now: queued without a click (the program stops itself there); a stacked box
# would hold it until clicked, so the wait only has to outlast a loaded machine.
send '$URL http://127.0.0.1:9/good.bin' || fail "the valid message could not be sent"
for _ in $(seq 1 1500); do stopped && break; sleep 0.02; done
stopped || fail "the valid URL was not queued within 30 seconds"
[ "$(boxes)" = 1 ] || fail "$(boxes) boxes while the valid URL was queued"
own_kill CONT "$app"

# A later start's refused URL and a document's go to the same notice.
printf 'htp:/from-a-document\n' >"$work/list.txt"
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QUORVIN_API_PORT="$api_port" \
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
  "$quorvin" "$work/list.txt" '$URL htp:/from-a-later-start' >"$work/second" 2>&1 ||
  fail "the later start failed: $(cat "$work/second")"
send_and_wait '$URL htp:/after-the-later-start' || fail "the program did not serve a sender"
[ "$(boxes)" = 1 ] || fail "$(boxes) boxes after the later start"

quit
grep -aqs "good.bin" "$conf"/SDLlist_* || fail "the saved queue does not hold the valid URL"
echo "refusals told in one notice; the valid URL queued; quit with 0"

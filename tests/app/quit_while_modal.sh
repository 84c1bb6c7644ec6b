#!/usr/bin/env bash
# The real program asked to quit (SIGTERM) while a message box is open: with the clipboard
# watcher on, a URL on the clipboard makes the default settings' filter raise its error box;
# the quit then still saves the settings and ends with 0. On Xvfb with xcb, since only a real
# X server has a clipboard that another program can fill.
set -euo pipefail
quorvin=$1
clipboard_owner=$2  # puts its argument on the X clipboard and holds it
for tool in Xvfb xauth xwininfo mcookie; do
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
pref=$home/.config/Quorvin/Quorvin_40.pref
boxes() {
  DISPLAY="$display" XAUTHORITY="$XAUTHORITY" xwininfo -root -tree |
    grep -c '"Quorvin": ("quorvin" "Quorvin")' || true
}

# First start writes the defaults; then the clipboard watcher is switched on (line 112).
start
for _ in $(seq 1 600); do [ -f "$pref" ] && break; sleep 0.1; done
sleep 1
quit
[ -f "$pref" ] || fail "the first start wrote no settings"
"$(dirname "$0")/set_pref_lines.py" "$pref" 112=1

platform=xcb
app_env=(DISPLAY="$display" XAUTHORITY="$XAUTHORITY")
start
sleep 1
# The clipboard holds a URL for as long as its owner runs.
own_start env -i PATH="$PATH" DISPLAY="$display" XAUTHORITY="$XAUTHORITY" QT_QPA_PLATFORM=xcb \
  "$clipboard_owner" "http://127.0.0.1:9/clip.bin" >"$work/clipboard.out" 2>&1
for _ in $(seq 1 600); do [ "$(boxes)" -gt 0 ] && break; sleep 0.1; done
[ "$(boxes)" -gt 0 ] || fail "no message box came up"
sleep 0.3
touch -d '2000-01-01' "$pref"
quit
[ "$(stat -c %Y "$pref")" -gt 946684800 ] || fail "the quit did not save the settings"
echo "quit while a message box was open: saved, exit 0"

#!/usr/bin/env bash
# Installs the build into a throw-away prefix (DESTDIR), then starts the installed program
# headless with a fresh home: it must find its installed resources, make its folders in the
# home only, listen on the local API and quit cleanly on SIGTERM. An installed program knows
# nothing of the tree it was built from.
set -euo pipefail
build=$1
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/support/own_processes.sh"
work=$(mktemp -d)
# strace runs the program as its child, in strace's own group: the group goes whole.
trap 'own_end_all; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
pid=
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=/opt/quorvin
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >/dev/null
inst=$root$prefix
for f in bin/quorvin bin/quorvin-script share/quorvin/resources/QuorvinTitle.png \
  share/quorvin/resources/endbeep.wav share/applications/quorvin.desktop \
  share/icons/hicolor/scalable/apps/quorvin.svg share/icons/hicolor/48x48/apps/quorvin.png \
  share/doc/Quorvin/scripting.md; do
  [ -e "$inst/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$inst/share/applications/quorvin.desktop" || fail "desktop entry"
# What the entry makes Quorvin open, asked as a desktop asks (the MIME cache, xdg-mime) in a
# home and data folders of the test's own: FTP links and URL lists handed to a download manager,
# never plain text, nor web links (that would make a download manager the browser where no
# browser claims them).
entry=$inst/share/applications/quorvin.desktop
grep -q '^Comment=.*FTP' "$entry" || fail "the entry's comment does not say FTP"
mime=$work/mime
mkdir -p "$mime/share/applications" "$mime/home" "$mime/config"
cp "$entry" "$mime/share/applications/"
if command -v update-desktop-database >/dev/null && command -v xdg-mime >/dev/null; then
  update-desktop-database "$mime/share/applications"
  opener() {
    env -i PATH="$PATH" HOME="$mime/home" XDG_CONFIG_HOME="$mime/config" \
      XDG_CONFIG_DIRS="$mime/config" XDG_DATA_HOME="$mime/home" XDG_DATA_DIRS="$mime/share" \
      xdg-mime query default "$1"
  }
  for type in x-scheme-handler/ftp text/uri-list; do
    [ "$(opener "$type")" = quorvin.desktop ] || fail "the entry does not open $type"
  done
  for type in text/plain text/html application/octet-stream x-scheme-handler/http \
    x-scheme-handler/https; do
    [ -z "$(opener "$type")" ] || fail "the entry makes Quorvin open $type"
  done
else
  echo "what the desktop entry opens not asked: update-desktop-database or xdg-mime missing"
fi
for program in quorvin quorvin-script; do
  # No grep -q at the end of the pipe (see resources_read below).
  if strings "$inst/bin/$program" | grep -F "$source_dir/resources" >/dev/null; then
    fail "$program has the build tree's resources folder compiled in"
  fi
done
[ ! -e "$inst/bin/quorvin-source-tree" ] || fail "the build tree's marker was installed"

"$inst/bin/quorvin" --version | grep -qE '^quorvin [0-9]+\.[0-9]+' || fail "--version"
"$inst/bin/quorvin" --help | grep -q '^Usage: quorvin' || fail "--help"
[ "$("$inst/bin/quorvin" -V)" = "$("$inst/bin/quorvin" --version)" ] || fail "-V"
# Any other option is refused with the usage before a window is tried, so without a display too.
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$inst/bin/quorvin" -v >"$work/v.out" \
  2>"$work/v.err" || rc=$?
[ $rc = 2 ] && [ ! -s "$work/v.out" ] && grep -q '^Usage: quorvin' "$work/v.err" ||
  fail "-v gave $rc: $(cat "$work/v.out" "$work/v.err")"

home=$work/home
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
# The program's local API port of its own ($api_port, and api_listening).
. "$source_dir/tests/app/program_runs.sh"
# The program under strace, while strace is still the test's own.
app_pid() { own_alive "$pid" && pgrep -P "$pid" | head -1; }

touch "$work/marker"
# LeakSanitizer cannot work under ptrace; the application's own tests look for leaks.
own_start env -i PATH="$PATH" HOME="$home" LANG=ja_JP.UTF-8 XDG_RUNTIME_DIR="$work/run" \
  QUORVIN_API_PORT="$api_port" QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
  strace -f -qq -e trace=file -o "$work/trace" "$inst/bin/quorvin" >"$work/out" 2>&1
pid=$own_pid

scripts=$home/.local/share/Quorvin/Script
# No grep -q at the end of the pipe: it would stop reading early, the first grep would die of
# SIGPIPE on a long trace, and pipefail would call the match a failure.
resources_read() { grep -v ENOENT "$work/trace" 2>/dev/null | grep "\"$inst/[^\"]*share/quorvin/resources" >/dev/null; }
for _ in $(seq 1 1200); do
  if [ -d "$scripts/URLTranslation" ] && [ -d "$home/.config/Quorvin" ] && resources_read; then
    if api_listening "$(app_pid)"; then break; fi
  fi
  own_alive "$pid" || { cat "$work/out" >&2; fail "the program ended during start-up"; }
  sleep 0.1
done
for kind in DLRegist DLFolder Referer URLTranslation; do
  [ -d "$scripts/$kind" ] || fail "script folder $kind not made in the home"
done
[ "$(stat -c %a "$scripts")" = 700 ] || fail "the script folder is not owner-only"
[ -d "$home/.config/Quorvin" ] || fail "preference folder not made in the home"
api_listening "$(app_pid)" || fail "the local API does not listen on its port $api_port"
resources_read || fail "installed resources not read"
# Resources are looked for in the prefix only (the environment names no other folder).
outside=$(grep -o '"[^"]*resources[^"]*"' "$work/trace" | grep -v "^\"$inst/" | head -3 || true)
[ -z "$outside" ] || fail "resources looked for outside the prefix: $outside"

program=$(app_pid) && [ -n "$program" ] || fail "the program under strace is gone"
kill -TERM "$program"
rc=0
own_wait "$pid" || rc=$?
pid=
[ $rc = 0 ] || { cat "$work/out" >&2; fail "quit on SIGTERM gave $rc"; }
new=$(find "$root" -newer "$work/marker" | head -5)
[ -z "$new" ] || fail "the program wrote inside its prefix: $new"
echo "installed program OK"

# Sourced by the program tests. start ARGS...: runs $quorvin in the background in a clean
# environment (HOME=$home, XDG_RUNTIME_DIR=$work/run, which holds its single-instance socket,
# QUORVIN_API_PORT=$api_port, the sanitizer settings, the Qt platform $platform or offscreen,
# and the NAME=VALUE words of the array $app_env), its output in $work/out, its pid in $app,
# in a process group of its own (tests/support/own_processes.sh, sourced here: the script's
# EXIT trap ends what is left with own_end_all). quit: ends it with SIGTERM, and fails (through
# the script's fail) unless it ends with status 0. start_xvfb: an X server of the script's own
# on the first free display (-displayfd, -auth; no TCP); sets $display and exports XAUTHORITY;
# when none can start, the script ends as skipped (77) with the server's error.
#
# No program a test starts may reach, or be reached by, a Quorvin the test did not start: each
# script's program has a local API port of its own ($api_port, picked here), and api_listening
# tells that the program listens on it, failing the test when another program holds it.
#
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_processes.sh"

# waitfor TENTHS COMMAND...: true once COMMAND succeeds, tried every tenth of a second.
waitfor() {
  local n=$1
  shift
  for _ in $(seq 1 "$n"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# free_port: a loopback port nobody listens on just now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
api_port=$(free_port) || fail "no free loopback port for the local API: the test needs one of its own"
# api_listening [PID]: true once the program ($app by default) listens on $api_port.
api_listening() {
  local pid=${1:-${app:-}} hex inode
  [ -n "$pid" ] || return 1
  hex=$(printf '%04X' "$api_port")
  inode=$(awk -v end="0100007F:$hex" '$2 == end && $4 == "0A" { print $10; exit }' /proc/net/tcp)
  [ -n "$inode" ] || return 1
  [ -n "$(find "/proc/$pid/fd" -lname "socket:\[$inode\]" -print -quit 2>/dev/null)" ] ||
    fail "the local API port $api_port is held by another program: the test needs one of its own"
}
start() {
  own_start env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QUORVIN_API_PORT="$api_port" \
    QT_QPA_PLATFORM="${platform:-offscreen}" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    ${app_env[@]+"${app_env[@]}"} "$quorvin" "$@" >"$work/out" 2>&1
  app=$own_pid
}
quit() {
  own_kill TERM "$app" || fail "quit: the program had ended already"
  local rc=0
  own_wait "$app" || rc=$?
  [ $rc = 0 ] || fail "quit on SIGTERM gave $rc"
}
start_xvfb() {
  local cookie _
  cookie=$(mcookie)
  export XAUTHORITY=$work/Xauthority
  xauth -q -f "$XAUTHORITY" add :0 . "$cookie" 2>/dev/null
  own_start Xvfb -displayfd 5 -auth "$XAUTHORITY" -screen 0 1280x1024x24 -nolisten tcp \
    5>"$work/display" 2>"$work/xvfb"
  local xvfb=$own_pid
  # A loaded machine may take long to start it; the wait only catches a server that hangs.
  for _ in $(seq 1 600); do
    [ -s "$work/display" ] && break
    own_alive "$xvfb" || break
    sleep 0.1
  done
  # Without an X server nothing here can be tried: skipped, with the server's own words (its
  # log goes with the work folder).
  [ -s "$work/display" ] || {
    echo "SKIP: Xvfb did not start:"
    tail -20 "$work/xvfb" || true
    exit 77
  }
  display=:$(head -1 "$work/display")
  xauth -q -f "$XAUTHORITY" add "$display" . "$cookie"
}

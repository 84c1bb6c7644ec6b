# Sourced by the program tests. start ARGS...: runs $quorvin in the background in a clean
# environment (HOME=$home, XDG_RUNTIME_DIR=$work/run, the sanitizer settings, the Qt platform
# $platform or offscreen, and the NAME=VALUE words of the array $app_env), its output in
# $work/out, its pid in $app and in $pids. quit: ends it with SIGTERM, and fails (through the
# script's fail) unless it ends with status 0. start_xvfb: an X server of the script's own on
# the first free display (-displayfd), open only to holders of its cookie (-auth, no TCP); sets
# $display and exports XAUTHORITY.
start() {
  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" \
    QT_QPA_PLATFORM="${platform:-offscreen}" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    ${app_env[@]+"${app_env[@]}"} "$quorvin" "$@" >"$work/out" 2>&1 &
  app=$!
  pids+=("$app")
}
quit() {
  kill -TERM "$app"
  local rc=0
  wait "$app" || rc=$?
  [ $rc = 0 ] || fail "quit on SIGTERM gave $rc"
}
start_xvfb() {
  local cookie _
  cookie=$(mcookie)
  export XAUTHORITY=$work/Xauthority
  xauth -q -f "$XAUTHORITY" add :0 . "$cookie" 2>/dev/null
  Xvfb -displayfd 5 -auth "$XAUTHORITY" -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" \
    2>"$work/xvfb" &
  pids+=("$!")
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  display=:$(head -1 "$work/display")
  xauth -q -f "$XAUTHORITY" add "$display" . "$cookie"
}

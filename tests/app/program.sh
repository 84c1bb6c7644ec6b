# Sourced by the scripts that run the real program; they set quorvin, work and home (with
# $work/run made) and define fail.
#   start [VAR=VALUE...] [-- ARGS...]   the program in the background, offscreen unless a VAR
#                                       says otherwise, its output in $work/out; sets app
#   quit                                SIGTERM; fails unless the program ends with 0
start() {
  local extra=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do extra+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "${extra[@]}" "$quorvin" "$@" >"$work/out" 2>&1 &
  app=$!
  pids+=("$app")
}
quit() {
  kill -TERM "$app"
  local rc=0
  wait "$app" || rc=$?
  [ $rc = 0 ] || fail "quit on SIGTERM gave $rc"
}

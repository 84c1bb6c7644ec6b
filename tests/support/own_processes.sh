# Sourced by shell tests that start programs in the background, so that a test signals only
# processes that are still its own. A process number comes round again within a minute on a
# busy machine, and bash reaps a child that ended at once, before any `wait`: a number kept in
# a list may name someone else's process by the time the test ends (as root, any process).
#
#   own_start CMD ARGS... [REDIRECTIONS]
#       runs CMD in the background in a session and process group of its own (setsid, which
#       keeps the process number: the group's number is the program's) and notes it as the
#       test's own; its process number in $own_pid. Use it where `CMD ARGS &` stood. Its
#       standard input is /dev/null, as for any command run with `&`: no here-document.
#   own_alive PID      true while PID is still the process own_start started and runs (not
#                      ended, its number not reused): use it where `kill -0 PID` stood.
#   own_kill SIG PID   signals that process alone, only while it is still the test's own
#                      (running, or ended and not yet reaped); false otherwise.
#   own_kill_group SIG PID
#                      signals its whole group (the program and what it started), only while
#                      the program itself is still the test's own: while its number is held,
#                      no other group can have it.
#   own_wait PID       waits for it and gives its status, as `wait PID` does; it is no longer
#                      the test's own then.
#   own_end_all        kills the group of every process still the test's own (continuing a
#                      stopped one first) and waits for them: the EXIT trap's part, e.g.
#                      trap 'own_end_all; rm -rf "$work"' EXIT
#
# A process is known by its number and its start time (/proc/PID/stat), which no later
# process with the same number shares. Not for a shell with job control on (set -m): setsid
# would then fork, and the number would be setsid's.

# Sourced twice (a script and a helper of its own), the second keeps what the first noted.
if ! declare -p own_pids >/dev/null 2>&1; then
  declare -ga own_pids=()
  declare -gA own_started=()
fi

# own_stat PID: "STATE STARTTIME" of process PID (its state letter, and its start time in
# clock ticks since boot); fails when there is no such process.
own_stat() {
  local stat fields
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  # The name in parentheses may hold spaces and parentheses: the fields after its last ")",
  # the state (field 3) first, the start time (field 22) 20th.
  read -r -a fields <<<"${stat##*) }"
  [ -n "${fields[19]:-}" ] || return 1
  echo "${fields[0]} ${fields[19]}"
}

# own_is PID: PID is the process own_start started, ended or not (a zombie is not reaped yet,
# so its number is still its own).
own_is() {
  local started=${own_started[$1]:-} now
  [ -n "$started" ] && [ "$started" != gone ] && now=$(own_stat "$1") && [ "${now#* }" = "$started" ]
}

own_start() {
  case $- in *m*) echo "own_start: job control is on (set -m)" >&2; return 1 ;; esac
  setsid "$@" &
  own_pid=$!
  local now
  now=$(own_stat "$own_pid") || now="? gone"
  own_started[$own_pid]=${now#* }
  own_pids+=("$own_pid")
}

own_alive() {
  local now
  own_is "$1" && now=$(own_stat "$1") && [ "${now%% *}" != Z ]
}

own_kill() {
  own_is "$2" && kill -s "$1" "$2" 2>/dev/null
}

own_kill_group() {
  own_is "$2" && kill -s "$1" -- "-$2" 2>/dev/null
}

own_wait() {
  local pid=$1 rc=0
  wait "$pid" || rc=$?
  unset "own_started[$pid]"
  return $rc
}

own_end_all() {
  local pid
  for pid in ${own_pids[@]+"${own_pids[@]}"}; do
    own_kill_group CONT "$pid" || true
    own_kill_group KILL "$pid" || true
  done
  for pid in ${own_pids[@]+"${own_pids[@]}"}; do
    [ -n "${own_started[$pid]:-}" ] || continue
    wait "$pid" 2>/dev/null || true
    unset "own_started[$pid]"
  done
  own_pids=()
}

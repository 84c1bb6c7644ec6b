#!/usr/bin/env bash
# Builds the fuzz targets with clang in build/fuzz and runs each for SECONDS seconds, a few at
# a time, on its seeds (tests/fuzz/corpus/<target>) and on what earlier runs kept
# (build/fuzz/corpus/<target>). Fails when any target crashed, hung, leaked or ran out of
# memory; the input that did it is in build/fuzz/artifacts/<target>/, the run's output in
# build/fuzz/logs/<target>.log.
#   scripts/fuzz.sh SECONDS [TARGET...]
#   FUZZ_PARALLEL  targets run at once (default 4)
#   FUZZ_ARGS      more libFuzzer options for every target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}"
shift
parallel="${FUZZ_PARALLEL:-4}"
build=build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVIN_FUZZ=ON -DQUORVIN_TESTS=OFF \
  -DQUORVIN_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz-targets

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < "$build/fuzz-targets.txt"
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_one() {
  local name="$1"
  local seeds="tests/fuzz/corpus/$name"
  mkdir -p "$build/corpus/$name" "$build/artifacts/$name" "$build/logs"
  [ -d "$seeds" ] || seeds=""
  local rc=0
  # shellcheck disable=SC2086
  "$build/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name/" ${FUZZ_ARGS:-} \
    "$build/corpus/$name" $seeds >"$build/logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$build/logs/$name.rc"
}

failed=()
for name in "${targets[@]}"; do
  [ -x "$build/tests/fuzz/$name" ] || { echo "no fuzz target $name" >&2; exit 2; }
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  rm -f "$build/logs/$name.rc"
  run_one "$name" &
done
wait
for name in "${targets[@]}"; do
  log="$build/logs/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$(cat "$build/logs/$name.rc" 2>/dev/null)" = 0 ]; then
    printf '%-20s %12s executions  ok\n' "$name" "${runs:-?}"
  else
    printf '%-20s %12s executions  FAILED (%s)\n' "$name" "${runs:-?}" "$log"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo "---- $name"
    grep -m1 -A30 -E '^==[0-9]+==|runtime error|fuzz expectation failed|ALARM|out-of-memory' \
      "$build/logs/$name.log" || tail -30 "$build/logs/$name.log"
  done
  exit 1
fi

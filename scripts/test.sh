#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, runs every test headless
# (failing when one could not run at all), checks that the release build and the benchmarks
# compile, then runs every fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVIN_SANITIZE=ON -DQUORVIN_BENCH=OFF >/dev/null
cmake --build build/asan
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
results=$PWD/build/asan/ctest-results.xml
# Each test binary writes its own report there (BINARY.xml), which names every case it skipped.
reports=$PWD/build/asan/test-reports
rm -rf "$results" "$reports"
mkdir -p "$reports"
export GTEST_OUTPUT="xml:$reports/"
rc=0
ctest --test-dir build/asan --output-on-failure --output-junit "$results" -j "$(nproc)" "$@" || rc=$?
# ctest counts a test that ended as skipped (77: it could try nothing here) as no failure; the
# test command does. The summary names every skipped test, also after a failure.
scripts/skipped_tests.py "$results" "$reports" || { [ "$rc" != 0 ] || rc=1; }
[ "$rc" = 0 ] || exit "$rc"
# The release build of the application and the benchmark drivers must keep compiling too.
cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIN_TESTS=OFF \
  -DQUORVIN_BENCH=ON >/dev/null
cmake --build build/release-check
# Every fuzz target for a short while on its seeds (scripts/fuzz.sh is also the long run). A
# fixed seed makes the short run walk the same inputs every time, so a red run can be replayed.
FUZZ_ARGS="${FUZZ_ARGS:--seed=1}" scripts/fuzz.sh "${QUORVIN_FUZZ_SECONDS:-20}"

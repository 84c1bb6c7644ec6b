#!/usr/bin/env bash
# Builds bench-socket in Release (no sanitizers) and runs it: TCPSocket against curl on a
# loopback nginx. Arguments go to the program (--mib 1024 --rounds 5 --dir /tmp).
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${BENCH_BUILD_DIR:-build/net-release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIN_SANITIZE=OFF \
  -DQUORVIN_TESTS=ON -DQUORVIN_BENCH=ON >/dev/null
cmake --build "$build" --target bench-socket
"$build/bench/net/bench-socket" "$@"

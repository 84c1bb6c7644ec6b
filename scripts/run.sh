#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts Quorvin with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIN_TESTS=OFF -DQUORVIN_BENCH=OFF >/dev/null
cmake --build build/release --target quorvin quorvin-script
exec build/release/src/quorvin "$@"

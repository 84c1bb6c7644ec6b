#!/usr/bin/env bash
# Builds bench-socket in Release (no sanitizers) and runs it: TCPSocket against curl on a
# loopback nginx. Arguments go to the program (--mib 1024 --rounds 5 --dir /tmp).
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/release_build.sh
QUORVIN_TESTS=ON release_build build/net-release bench-socket
"$build/bench/net/bench-socket" "$@"

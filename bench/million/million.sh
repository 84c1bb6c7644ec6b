#!/usr/bin/env bash
# A million items of an 86-byte URL from one sequence pattern in one window: the time to queue
# them and the peak resident size, "Delete All", the quit that saves the list (its time and
# size) and the reopening that reads every item back (its time and the longest stall of the
# event loop). Each phase prints one line of figures.
#   bench/million/million.sh [items=1000000]
set -euo pipefail
cd "$(dirname "$0")/../.."
items="${1:-1000000}"
. bench/release_build.sh
release_build build/million-release quorvin-million
million="$build/bench/million/quorvin-million"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$million" save "$items"
"$million" reopen "$items"

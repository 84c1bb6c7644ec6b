# Sourced by the bench scripts from the repository's top folder.
# release_build DIR TARGET... configures an optimised tree without sanitizers, with the
# benchmark drivers, in $BENCH_BUILD_DIR (else DIR), builds the targets and leaves the tree's
# path in $build. QUORVIN_TESTS=ON before the call keeps the test support a driver links.
release_build() {
  build="${BENCH_BUILD_DIR:-$1}"
  shift
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIN_SANITIZE=OFF \
    -DQUORVIN_TESTS="${QUORVIN_TESTS:-OFF}" -DQUORVIN_BENCH=ON >/dev/null
  cmake --build "$build" --target "$@" >/dev/null
}

#!/usr/bin/env bash
# Sets up, builds and runs every test: the Linux build with its unit tests, the same
# tests again under the address and undefined behaviour sanitizers, and each fuzz target
# for a few seconds (tools/fuzz.sh runs them longer); then the Windows programs (the
# 32-bit release build and the 64-bit build that runs under wine64, with its engine
# tests, backend and end-to-end tests and the resource checks), and the engine tests
# built for 32-bit x86 Linux, with SSE2 and with x87 arithmetic, under qemu-i386.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

jobs=$(nproc)
for preset in linux asan fuzz; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

# Each step's time, reported at the end.
timings=()
timed() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  timings+=("$(printf '%-34s %4d s' "$name" $((SECONDS - start)))")
}

for preset in windows-x86 windows-x64 linux-x86 linux-x86-x87; do
  echo "== $preset"
  timed "$preset: configure and build" \
    bash -c 'cmake --preset "$1" && cmake --build --preset "$1" -j "$2"' _ "$preset" "$jobs"
  timed "$preset: tests" ctest --preset "$preset" -j "$jobs"
done

printf '%s\n' "${timings[@]}"
echo "All tests passed."

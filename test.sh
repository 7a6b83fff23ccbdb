#!/usr/bin/env bash
# Sets up, builds and runs every test: the Linux build with its unit tests, and the same
# tests again under the address and undefined behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

jobs=$(nproc)
for preset in linux asan; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
echo "All tests passed."

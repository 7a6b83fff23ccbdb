#!/usr/bin/env bash
# The long soaks, under the address and undefined behaviour sanitizers (the asan preset):
# a million turns of random play on the engine, and a hundred thousand random events on
# the game window (clicks on and off the board and on the buttons, hover, time, the hot
# key, every answer to every box, restarts and new records), with the invariants checked
# after every step. Prints the figures of each; takes a long while.
#
#     tools/soak.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset asan
nice -n 10 cmake --build --preset asan -j "$(nproc)" --target engine_tests ui_tests
ctest --preset soak

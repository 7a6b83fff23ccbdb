#!/usr/bin/env bash
# Sets up, builds and starts the game.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
cmake --preset linux
cmake --build --preset linux -j "$(nproc)"
if [[ ! -x build/linux/kolvane ]]; then
  echo "The game window is not built yet in this version; only the rules engine and its tests are." >&2
  exit 1
fi
exec build/linux/kolvane

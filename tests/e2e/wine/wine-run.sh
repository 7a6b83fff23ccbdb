#!/usr/bin/env bash
# Runs one Windows program under wine64 in a fresh prefix beside it, which is removed
# afterwards, and answers the program's exit code. Used as the emulator of the 64-bit
# Windows build, so that ctest runs its test programs.
set -euo pipefail

program=$1
shift

# Debian 12 has no wine64 on PATH, and /usr/bin/wine would start the 32-bit loader.
export WINELOADER=/usr/lib/wine/wine64
export WINEDEBUG=-all
# A new prefix must not offer to download Mono or Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d "$(dirname "$(realpath "$program")")/wineprefix.XXXXXX")
export WINEPREFIX
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

status=0
"$WINELOADER" "$program" "$@" || status=$?
exit "$status"

#!/usr/bin/env bash
# Runs one Windows program under wine in a fresh prefix beside it, which is removed
# afterwards, and answers the program's exit code. Used as the emulator of the Windows
# builds, so that ctest runs their test programs: under Debian's wine64, or under the wine
# that KOLVANE_WINE names (wine-env.sh).
set -euo pipefail

program=$1
shift

source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
WINEPREFIX=$(mktemp -d "$(dirname "$(realpath "$program")")/wineprefix.XXXXXX")
export WINEPREFIX
cleanup() {
  "$WINESERVER" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

status=0
"$WINELOADER" "$program" "$@" || status=$?
exit "$status"

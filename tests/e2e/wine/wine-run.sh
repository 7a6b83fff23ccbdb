#!/usr/bin/env bash
# Runs one Windows program under wine in a fresh prefix beside it, which is removed
# afterwards, and answers the program's exit code. Used as the emulator of the 64-bit
# Windows build, so that ctest runs its test programs under Debian's wine64, and in the test
# machine of the 32-bit build (wine-env.sh).
set -euo pipefail

program=$1
shift

source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
prefix_dir=$(mktemp -d "$(dirname "$(realpath "$program")")/wineprefix.XXXXXX")
cleanup() {
  release_prefix
  rm -rf "$prefix_dir"
}
trap cleanup EXIT
fresh_prefix "$prefix_dir/prefix"

status=0
"$WINELOADER" "$program" "$@" || status=$?
exit "$status"

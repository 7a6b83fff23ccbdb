#!/usr/bin/env bash
# Compares GDI's frames (Kolvane.exe under wine64) with the software raster's
# (kolvane-snapshot of the Linux build) in a fresh X server and prefix; prints where they
# differ, leaves the pictures and difference maps in OUT_DIR, and fails when they differ
# outside the text bands.
# Usage: compare-raster.sh KOLVANE_EXE KOLVANE_SNAPSHOT OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ ! -x "$2" ]]; then
  echo "FAILED: no kolvane-snapshot at $2: build the linux preset first" >&2
  exit 1
fi
program=$(realpath "$1")
snapshot=$(realpath "$2")
out=$(realpath -m "$3")
source "$here/session.sh"
start_session "$(dirname "$program")"
python3 "$here/compare_raster.py" "$program" "$snapshot" "$here/../../../res" "$out"

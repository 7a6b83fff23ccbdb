#!/usr/bin/env bash
# Runs one end-to-end test of Kolvane.exe (kolvane_e2e.py) in its own X server and wine64
# prefix. Screenshots are kept in e2e-shots/TEST beside the program. Further arguments go to
# the test (those of languages: the reader of the dialogs' texts and the catalogs).
# Usage: run-e2e.sh TEST PROGRAM [ARGUMENT...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
test_name=$1
program=$(realpath "$2")
source "$here/session.sh"
start_session "$(dirname "$program")"

shots="$(dirname "$program")/e2e-shots/$test_name"
rm -rf "$shots"
python3 "$here/kolvane_e2e.py" "$test_name" "$program" "$here/../../../res" "$shots" "${@:3}"

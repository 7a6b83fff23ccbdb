#!/usr/bin/env bash
# Runs the Win32 backend's self-checking program under wine64 in its own X server.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
source "$here/session.sh"
start_session "$(dirname "$program")"

status=0
"$WINE" "$program" >"$session_dir/smoke.out" 2>&1 || status=$?
cat "$session_dir/smoke.out"
grep -q '^PASSED' "$session_dir/smoke.out" || status=${status/#0/1}
exit "$status"

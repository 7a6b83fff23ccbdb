#!/usr/bin/env bash
# Runs a Windows test program under wine in a virtual X server with a window manager and a
# fresh prefix (see tests/e2e/wine/session.sh), and answers its exit status.
# Usage: run-under-wine.sh PROGRAM [ARGUMENT...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
shift
source "$here/../e2e/wine/session.sh"
start_session "$(dirname "$program")"

status=0
"$WINE" "$program" "$@" || status=$?
exit "$status"

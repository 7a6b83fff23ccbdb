#!/usr/bin/env bash
# One test of the 32-bit Windows build as ctest sees it: the test ran in the test machine
# (run-tests.sh, the fixture `guest`); this prints what it wrote and answers its status.
# A test that was not in the run's set answers 77, which ctest counts as skipped.
# Usage: test-result.sh RESULTS_DIR NAME
set -euo pipefail
results=$1
name=$2
if [[ ! -f "$results/$name.status" ]]; then
  echo "$name did not run in the test machine: it runs in the longer set (ctest --preset windows-x86-all, ./test.sh --i686)"
  exit 77
fi
cat "$results/$name.log"
echo "($name: $(cat "$results/$name.seconds") s in the test machine)"
exit "$(cat "$results/$name.status")"

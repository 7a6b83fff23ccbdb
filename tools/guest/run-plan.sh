#!/bin/bash
# Runs inside the test machine (run-tests.sh puts it on the exchange disk): shows the copy
# of the source tree at the path it has on the build machine, so that the tests' commands
# run unchanged, then runs the tests of the plan one after the other, each with its own
# time limit, and leaves for the build machine in /exchange/results each test's status,
# output and time, and every file the tests wrote in the tree.
set -uo pipefail

exchange=/exchange
results=$exchange/results
source_dir=$(cat "$exchange/source-dir")
mkdir -p "$results/files" "$source_dir"
mount --bind "$exchange/tree" "$source_dir"
touch "$exchange/started"

# The tests' wine: Debian's, whose wine64 loader hands 32-bit programs to its 32-bit half,
# and every prefix laid over the one made with the machine.
export KOLVANE_WINE_PREFIX_TEMPLATE=/prefix/prefix
export PYTHONDONTWRITEBYTECODE=1 LANG=C.UTF-8 HOME=/root

while read -r name; do
  plan=$exchange/plan/$name.test
  limit=$(sed -n 2p "$plan")
  mapfile -t command < <(tail -n +3 "$plan")
  echo "kolvane-guest: $name"
  start=$(date +%s)
  status=0
  timeout -k 10 "$limit" "${command[@]}" >"$results/$name.log" 2>&1 || status=$?
  [[ $status != 124 ]] || echo "the test ran past its limit of $limit s" >>"$results/$name.log"
  echo $(($(date +%s) - start)) >"$results/$name.seconds"
  echo "$status" >"$results/$name.status"
  echo "kolvane-guest: $name ended with status $status in $(cat "$results/$name.seconds") s"
done <"$exchange/plan/order"

# The files the tests made (screenshots, pictures of differences) go back with the results.
cd "$exchange/tree" && find . -type f -newer "$exchange/started" -exec cp -a --parents -t "$results/files/" {} +
umount "$source_dir"
sync

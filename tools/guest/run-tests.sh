#!/usr/bin/env bash
# Runs the tests of a 32-bit Windows build in the test machine: makes the machine when it
# is not there yet (make-guest.sh), puts the build's programs and the test drivers on an
# exchange disk, boots, runs the tests one after the other, brings each test's status, its
# output and its screenshots back, and powers off.
#
# Usage: tools/guest/run-tests.sh [--set short|all] [--time-limit SECONDS] [--machine-status]
#            BUILD_DIR [TEST...]
#   The tests are the plan that the build wrote in BUILD_DIR/guest/plan (one file a test,
#   cmake/WineTests.cmake): those of the set (short by default, or $KOLVANE_GUEST_SET), or
#   the TESTs named. Results go to BUILD_DIR/guest/results: NAME.status, NAME.log; files
#   that the tests wrote (screenshots) go back where they were written in the tree.
#   The whole boot is limited to SECONDS (3600 by default); when it runs over, or the
#   machine cannot boot, one line says so and the status is not 0.
#   Without --machine-status the status is 0 only when every test passed; with it, 0 when
#   the machine ran the tests, whatever their results (the ctest fixture's view).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

set_name=${KOLVANE_GUEST_SET:-short}
time_limit=3600
machine_status=false
while [[ $# -gt 0 ]]; do
  case $1 in
  --set) set_name=$2; shift 2 ;;
  --time-limit) time_limit=$2; shift 2 ;;
  --machine-status) machine_status=true; shift ;;
  -*) echo "run-tests.sh: unknown option $1" >&2; exit 2 ;;
  *) break ;;
  esac
done
[[ $# -ge 1 ]] || { echo "usage: run-tests.sh [--set short|all] [--time-limit SECONDS] BUILD_DIR [TEST...]" >&2; exit 2; }
build_dir=$(realpath "$1")
shift
plan_dir=$build_dir/guest/plan
results=$build_dir/guest/results
[[ -d "$plan_dir" ]] || { echo "guest: no test plan in $plan_dir: configure a 32-bit Windows build" >&2; exit 2; }
case $set_name in
short | all) ;;
*) echo "guest: unknown set '$set_name' (short or all)" >&2; exit 2 ;;
esac

# The tests to run, in the plan's order.
tests=()
if [[ $# -gt 0 ]]; then
  for name in "$@"; do
    [[ -f "$plan_dir/$name.test" ]] || { echo "guest: no test $name in $plan_dir" >&2; exit 2; }
    tests+=("$name")
  done
else
  for file in "$plan_dir"/*.test; do
    name=$(basename "$file" .test)
    if [[ $set_name == all || "$(head -n 1 "$file")" == short ]]; then
      tests+=("$name")
    fi
  done
fi
[[ ${#tests[@]} -gt 0 ]] || { echo "guest: no test to run" >&2; exit 2; }

start=$SECONDS
machine=$("$here/make-guest.sh" | tail -n 1)

# The exchange disk: a sparse copy of the source tree with the drivers, the resources and
# every file a test's command names, the plan of this run, and the program that runs it.
work=$build_dir/guest/run
rm -rf "$work" "$results"
mkdir -p "$work/exchange/tree" "$work/exchange/plan" "$results"
copy_into_tree() {
  local path=$1
  case $path in
  "$source_dir"/*) ;;
  *) echo "guest: $path lies outside the source tree, which is all the guest sees" >&2; exit 2 ;;
  esac
  local relative=${path#"$source_dir"/}
  mkdir -p "$work/exchange/tree/$(dirname "$relative")"
  cp -a "$path" "$work/exchange/tree/$relative"
}
for path in "$source_dir/tests/e2e/e2e_common.py" "$source_dir/tests/e2e/wine" "$source_dir/tests/conformance/run-under-wine.sh" \
  "$source_dir/res"; do
  copy_into_tree "$path"
done
for name in "${tests[@]}"; do
  cp "$plan_dir/$name.test" "$work/exchange/plan/"
  while read -r word; do
    # Programs of the system (bash) are the guest's own; files of the tree go with it.
    if [[ $word == "$source_dir"/* && -f $word && ! -e "$work/exchange/tree/${word#"$source_dir"/}" ]]; then
      copy_into_tree "$word"
    fi
  done < <(tail -n +3 "$plan_dir/$name.test")
done
printf '%s\n' "${tests[@]}" >"$work/exchange/plan/order"
printf '%s\n' "$source_dir" >"$work/exchange/source-dir"
install -m 0755 "$here/run-plan.sh" "$work/exchange/run-plan.sh"
find "$work/exchange/tree" -name __pycache__ -prune -exec rm -rf {} +
size_mb=$(($(du -sm "$work/exchange" | cut -f 1) + 1024))
mke2fs -q -F -t ext4 -L kolvane-exchange -d "$work/exchange" "$work/exchange.img" "${size_mb}M" >/dev/null

echo "guest: ${#tests[@]} tests of the 32-bit program in the test machine (qemu-system-x86_64, software emulation, Debian's wine32): ${tests[*]}" >&2
boot_status=0
"$here/boot.sh" --machine "$machine" --exchange "$work/exchange.img" --prefix-disk "$machine/prefix.img" \
  --time-limit "$time_limit" --log "$work/serial.log" -- /exchange/run-plan.sh || boot_status=$?

# What the guest wrote: each test's status and output, and the files it made in the tree.
if debugfs -R "rdump /results $work" "$work/exchange.img" >/dev/null 2>"$work/debugfs.log" && [[ -d "$work/results" ]]; then
  cp -a "$work/results/." "$results/"
  rm -rf "$work/results"
  if [[ -d "$results/files" ]]; then
    cp -a "$results/files/." "$source_dir/"
    rm -rf "$results/files"
  fi
fi
rm -f "$work/exchange.img"
# boot.sh has said in one line why the machine did not finish.
[[ $boot_status == 0 ]] || exit "$boot_status"

failed=()
for name in "${tests[@]}"; do
  if [[ -f "$results/$name.status" ]]; then
    status=$(cat "$results/$name.status")
    seconds=$(cat "$results/$name.seconds" 2>/dev/null || echo '?')
    if [[ $status == 0 ]]; then
      printf 'guest: %-24s passed (%s s)\n' "$name" "$seconds" >&2
    else
      printf 'guest: %-24s FAILED with status %s (%s s): %s\n' "$name" "$status" "$seconds" "$results/$name.log" >&2
      failed+=("$name")
    fi
  else
    printf 'guest: %-24s did not run\n' "$name" >&2
    failed+=("$name")
  fi
done
echo "guest: $((SECONDS - start)) s in all (serial log: $work/serial.log)" >&2

if [[ $machine_status == false && ${#failed[@]} -gt 0 ]]; then
  exit 1
fi
exit 0

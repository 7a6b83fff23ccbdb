#!/usr/bin/env bash
# Runs one fuzz target: run-fuzzer.sh TARGET SEEDS FOUND SECONDS [DICTIONARY]. The seeds
# are read, never written; new inputs that reach new code go to FOUND, which later runs
# start from. KOLVANE_FUZZ_SECONDS, when set, overrides SECONDS. A crash or a failed
# check fails the run and leaves the input that caused it in FOUND/../crashes.
set -euo pipefail
target=$1 seeds=$2 found=$3 seconds=${KOLVANE_FUZZ_SECONDS:-$4} dictionary=${5:-}
mkdir -p "$found" "$found/../crashes"
options=(-max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1
         -artifact_prefix="$found/../crashes/$(basename "$target")-")
[[ -n "$dictionary" ]] && options+=(-dict="$dictionary")
exec "$target" "${options[@]}" "$found" "$seeds"

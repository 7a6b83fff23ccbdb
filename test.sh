#!/usr/bin/env bash
# Sets up, builds and runs every test: the Linux build with its unit tests, the same
# tests again under the address and undefined behaviour sanitizers, and each fuzz target
# for a few seconds (tools/fuzz.sh runs them longer); then the Windows programs: the 32-bit
# release build, the program that players get, whose engine tests, conformance suite and
# short games run in an emulated Debian machine with Debian's 32-bit wine (tools/guest,
# made once and kept in ~/.cache/kolvane), and the 64-bit build of the same sources, whose
# tests run under wine64 here; the engine tests built for 32-bit x86 Linux, with SSE2 and
# with x87 arithmetic, under qemu-i386; and the game in a browser: the page built with
# emscripten and played in headless Chromium.
#
# ./test.sh --i686 runs instead every test of the 32-bit program in the emulated machine:
# besides those above, a whole game to a stored record and the raster against GDI.
set -euo pipefail
cd "$(dirname "$0")"

i686=false
for argument in "$@"; do
  case $argument in
  --i686) i686=true ;;
  *)
    echo "Usage: $0 [--i686]" >&2
    exit 2
    ;;
  esac
done

tools/install-deps.sh

jobs=$(nproc)

# Each step's time, reported at the end.
timings=()
timed() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  timings+=("$(printf '%-38s %4d s' "$name" $((SECONDS - start)))")
}

# The test machine of the 32-bit program is made (the first time: mostly downloads and
# package installs) while the first build runs; its steps' times go to its log. The tests
# wait for it, so that nothing else loads the machine while they run.
mkdir -p build
guest_log=build/guest-machine.log
guest_start=$SECONDS
setsid tools/guest/make-guest.sh >"$guest_log" 2>&1 &
guest_maker=$!
# A failing step ends the run: the machine's making ends with it, qemu and all.
trap '[[ -z "$guest_maker" ]] || kill -TERM -- "-$guest_maker" 2>/dev/null || true' EXIT
# A machine that could not be made is made again by the tests that need it, which fail
# and say why.
wait_for_guest() {
  [[ -n "$guest_maker" ]] || return 0
  local status=0
  wait "$guest_maker" || status=$?
  guest_maker=
  timings+=("$(printf '%-38s %4d s' "test machine: made or reused" $((SECONDS - guest_start)))")
  while read -r line; do
    timings+=("  $line")
  done < <(sed -n 's/^-- guest: //p' "$guest_log")
  [[ $status -eq 0 ]] || echo "The test machine could not be made (log: $guest_log)." >&2
}

if [[ $i686 == true ]]; then
  # The raster against GDI draws its frames with kolvane-snapshot of the Linux build.
  for preset in linux windows-x86; do
    timed "$preset: configure and build" \
      bash -c 'cmake --preset "$1" && cmake --build --preset "$1" -j "$2"' _ "$preset" "$jobs"
  done
  wait_for_guest
  timed "windows-x86: every test (test machine)" ctest --preset windows-x86-all
  printf '%s\n' "${timings[@]}"
  echo "All tests of the 32-bit Windows program passed."
  exit 0
fi

for preset in linux asan fuzz; do
  echo "== $preset"
  timed "$preset: configure and build" \
    bash -c 'cmake --preset "$1" && cmake --build --preset "$1" -j "$2"' _ "$preset" "$jobs"
  wait_for_guest
  timed "$preset: tests" ctest --preset "$preset" -j "$jobs"
done

for preset in windows-x86 windows-x64 linux-x86 linux-x86-x87 web; do
  echo "== $preset"
  timed "$preset: configure and build" \
    bash -c 'cmake --preset "$1" && cmake --build --preset "$1" -j "$2"' _ "$preset" "$jobs"
  # Chromium (156), for pages opened from file://, now and then gives a tab a local storage
  # apart from the other tabs' (a plain page that writes, reloads and reads does the same;
  # over http it never did): a browser scenario that fails gets up to two more goes.
  retry=()
  [[ "$preset" == web ]] && retry=(--repeat until-pass:3)
  timed "$preset: tests" ctest --preset "$preset" -j "$jobs" "${retry[@]}"
done

printf '%s\n' "${timings[@]}"
echo "All tests passed."

#!/usr/bin/env bash
# Sets up, builds and runs every test: the Linux build with its unit tests, the same
# tests again under the address and undefined behaviour sanitizers, and each fuzz target
# for a few seconds (tools/fuzz.sh runs them longer); then the Windows programs (the
# 32-bit release build and the 64-bit build that runs under wine64, with its engine
# tests, backend and end-to-end tests and the resource checks), the engine tests built
# for 32-bit x86 Linux, with SSE2 and with x87 arithmetic, under qemu-i386, and the game
# in a browser: the page built with emscripten and played in headless Chromium.
#
# ./test.sh --i686 runs instead, on request, the 32-bit Windows program itself: it builds a
# WoW64 wine from Debian's source (tools/wow64-wine.sh; hours the first time, then kept in
# a cache folder), and under it the engine tests built for i686 Windows, the platform
# contract's conformance suite on Win32 and the end-to-end games of the 32-bit
# Kolvane.exe. It stops at once on a kernel that runs no 32-bit x86 code, where no wine
# can run the program.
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
  timings+=("$(printf '%-34s %4d s' "$name" $((SECONDS - start)))")
}

# Wine's WoW64 runs 32-bit code inside a 64-bit process through the kernel's 32-bit
# support (its 32-bit code segment and system call gate). A kernel without it, built so or
# booted with ia32_emulation=off, refuses every 32-bit program: a static one tells.
kernel_runs_32_bit_code() {
  local probe=build/ia32-probe
  mkdir -p build
  printf 'int main(void) { return 0; }\n' | gcc -m32 -static -x c - -o "$probe"
  "$probe" 2>/dev/null
}

if [[ $i686 == true ]]; then
  if ! kernel_runs_32_bit_code; then
    echo "This kernel runs no 32-bit x86 code (built without IA32 emulation or booted with" >&2
    echo "ia32_emulation=off), so no wine can run the 32-bit Kolvane.exe here." >&2
    exit 1
  fi
  echo "== WoW64 wine"
  start=$SECONDS
  wine_dir=$(tools/wow64-wine.sh | tail -n 1)
  timings+=("$(printf '%-34s %4d s' "WoW64 wine: build or reuse" $((SECONDS - start)))")
  echo "== windows-x86 under $wine_dir"
  timed "windows-x86: configure and build" bash -c \
    'cmake --preset windows-x86 -DKOLVANE_WOW64_WINE="$1" && cmake --build --preset windows-x86 -j "$2"' \
    _ "$wine_dir" "$jobs"
  timed "windows-x86: tests under WoW64 wine" ctest --preset windows-x86-wow64
  printf '%s\n' "${timings[@]}"
  echo "All tests of the 32-bit Windows program passed."
  exit 0
fi

for preset in linux asan fuzz; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

for preset in windows-x86 windows-x64 linux-x86 linux-x86-x87 web; do
  echo "== $preset"
  timed "$preset: configure and build" \
    bash -c 'cmake --preset "$1" && cmake --build --preset "$1" -j "$2"' _ "$preset" "$jobs"
  timed "$preset: tests" ctest --preset "$preset" -j "$jobs"
done

printf '%s\n' "${timings[@]}"
echo "All tests passed."

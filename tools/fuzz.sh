#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, the address and undefined
# behaviour sanitizers) and runs each of them for SECONDS (default 600), one after the
# other, starting from the seeds in tests/fuzz/corpus and what earlier runs found
# (build/fuzz/tests/fuzz/found). With --coverage, then reports the lines and branches of
# the parsers that the inputs found so far reach (a second build, build/fuzz-coverage).
#
#     tools/fuzz.sh [SECONDS] [--coverage]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
coverage=false
for argument in "$@"; do
  case $argument in
    --coverage) coverage=true ;;
    *) seconds=$argument ;;
  esac
done

tools/install-deps.sh
cmake --preset fuzz
nice -n 10 cmake --build --preset fuzz -j "$(nproc)"
KOLVANE_FUZZ_SECONDS=$seconds ctest --preset fuzz --timeout $((seconds + 600)) --verbose |
  grep -E '^[0-9]+: (#[0-9]+ *DONE|stat::number_of_executed_units|Done [0-9]+ runs)|Test *#|tests passed' || true

$coverage || exit 0
# Coverage of the parser sources reached by every input kept so far, from a second build
# of the targets with clang's source-based coverage.
build=build/fuzz-coverage
cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKOLVANE_FUZZ=ON -DKOLVANE_TESTS=OFF -DKOLVANE_BENCHMARKS=OFF -DKOLVANE_GTK=OFF \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" >/dev/null
nice -n 10 cmake --build "$build" -j "$(nproc)" --target catalog_fuzzer format_fuzzer key_file_fuzzer top_user_fuzzer utf_fuzzer
declare -A sources=(
  [key_file]="ui/platform/registry/key_file.cpp ui/platform/registry/registry_value.cpp ui/platform/registry/registry_calls.cpp"
  [top_user]="ui/top_user.cpp ui/platform/registry/key_file.cpp ui/platform/registry/registry_calls.cpp"
  [utf]="ui/platform/unicode/utf.cpp ui/platform/unicode/upper_case.cpp"
  [format]="ui/format.cpp ui/record_line.cpp ui/top_user.cpp"
  [catalog]="ui/platform/language/catalog.cpp"
)
for name in key_file top_user utf format catalog; do
  target=$build/tests/fuzz/${name}_fuzzer
  profile=$build/$name.profraw
  rm -f "$profile"
  LLVM_PROFILE_FILE=$profile "$target" -runs=0 build/fuzz/tests/fuzz/found/$name tests/fuzz/corpus/$name \
    >/dev/null 2>&1
  llvm-profdata-14 merge -sparse "$profile" -o "$build/$name.profdata"
  echo "== ${name}_fuzzer"
  # shellcheck disable=SC2086
  llvm-cov-14 report "$target" -instr-profile="$build/$name.profdata" ${sources[$name]} | sed -n '1,2p;/^ui/p;/^TOTAL/p'
done

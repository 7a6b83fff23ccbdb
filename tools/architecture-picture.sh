#!/usr/bin/env bash
# Puts the dependency picture of each configured build (build/linux, build/web,
# build/windows-x64 or build/windows-x86) into docs/architecture.md, where the test
# architecture.dependencies of that build holds it. Run after a change of what a library
# links, once the builds have configured again.
set -euo pipefail
cd "$(dirname "$0")/.."
updated=0
for platform in linux web windows; do
  case $platform in
    linux) builds=(build/linux build/asan) ;;
    web) builds=(build/web) ;;
    windows) builds=(build/windows-x64 build/windows-x86) ;;
  esac
  for build in "${builds[@]}"; do
    picture=$build/dependencies-$platform.mmd
    if [[ -f $picture ]]; then
      cmake -DPICTURE="$picture" -DDOCUMENT=docs/architecture.md -DPLATFORM=$platform -DUPDATE=ON \
        -P cmake/KolvaneDependencies.cmake
      updated=$((updated + 1))
      break
    fi
  done
done
if [[ $updated -eq 0 ]]; then
  echo "architecture-picture.sh: no build has configured yet (cmake --preset linux, web or windows-x64)" >&2
  exit 1
fi

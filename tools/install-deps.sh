#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build and the tests need and this machine
# lacks. Runs apt-get as root, or through sudo otherwise; does nothing when all is there.
set -euo pipefail

packages=(
  # the build, the unit tests and the benchmarks
  cmake g++ make pkg-config libgtest-dev libbenchmark-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build and the tests need and this machine
# lacks. Runs apt-get as root, or through sudo otherwise; does nothing when all is there.
set -euo pipefail

packages=(
  # the build, the unit tests and the benchmarks
  cmake g++ make pkg-config googletest libgtest-dev libbenchmark-dev
  # the Linux program: GTK 3 with Pango, cairo and gdk-pixbuf, X11 for the hot key, and a
  # font that has the Chinese texts
  libgtk-3-dev libx11-dev fonts-wqy-microhei
  # the Windows program: MinGW-w64 for i686 and x86-64, wine64 to run the 64-bit build,
  # and icoutils to read the resources of the 32-bit one
  mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64 icoutils
  # the 32-bit x86 engine tests, run under user-mode emulation
  g++-multilib qemu-user
  # the test machine of the 32-bit Windows program (tools/guest): a Debian guest made with
  # debootstrap, its disks made and read with e2fsprogs, booted under whole-machine
  # emulation
  debootstrap e2fsprogs qemu-system-x86
  # tests in real windows: a virtual X server, a window manager, input and screenshots
  xvfb openbox xdotool x11-utils imagemagick
  # the conformance suite presses the hot key on the X server itself (XTest)
  libxtst-dev
  # the end-to-end drivers and the resource checks are Python scripts
  python3
  # the desktop icons are drawn at build time by the art program
  python3-cairo
  # high-density and Wayland tests: an XSETTINGS daemon that changes GTK's window scale,
  # and the Wayland compositor
  xsettingsd weston
  # the Debian package: library dependencies, and the checks of its files
  dpkg-dev lintian appstream desktop-file-utils man-db
  # the game in a browser: emscripten for the page, fontTools (with brotli for WOFF2) for
  # the subset of the Chinese font it carries, and Chromium for its tests (driven by
  # puppeteer-core from the npm registry; Node.js and npm come with the machine)
  emscripten python3-fonttools python3-brotli chromium
  # the fuzz targets: clang with libFuzzer and its sanitizer runtimes, and llvm-cov for
  # the coverage they reach
  clang libfuzzer-14-dev libclang-rt-14-dev llvm-14
  # the translations: gettext's tools make and check the catalogs, and the tests start the
  # programs under the locales of locales below and read the Linux program's windows as a
  # screen reader does (AT-SPI on a D-Bus session, from Debian's Python)
  gettext locales at-spi2-core dbus-daemon python3-gi gir1.2-atspi-2.0
)

# The locales the tests start the programs under: a new machine has C.UTF-8 alone, and a
# program asked for a locale that is not there runs in the C locale.
locales=(en_US.UTF-8 en_GB.UTF-8 zh_CN.UTF-8 zh_TW.UTF-8 zh_HK.UTF-8 de_DE.UTF-8)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)

if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# locale -a names en_US.UTF-8 as en_US.utf8.
have=$(locale -a 2>/dev/null | sed 's/\.utf8$/.UTF-8/')
absent=()
for name in "${locales[@]}"; do
  grep -qxF "$name" <<<"$have" || absent+=("$name")
done
if [[ ${#absent[@]} -gt 0 ]]; then
  echo "Generating the locales: ${absent[*]}"
  for name in "${absent[@]}"; do
    grep -qxF "$name UTF-8" /etc/locale.gen || echo "$name UTF-8" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${as_root[@]}" locale-gen
fi

#!/usr/bin/env bash
# Installs, from Debian's archive, what this machine lacks of one set of packages. Runs
# apt-get as root, or through sudo otherwise; does nothing when all is there.
#
# Usage: tools/install-deps.sh [SET]
#   play       what building and playing the Linux program needs (./play.sh)
#   play-web   what building the page for a browser needs (./play.sh --web)
#   all        the default: every build and every test (./test.sh)
set -euo pipefail

# The Linux program `kolvane`: the compiler and the build tools, GTK 3 with Pango, cairo and
# gdk-pixbuf, X11 for the hot key, python3 (which the build's configuration looks up for the
# art program that draws the desktop icons and for the translated menu entry), gettext's
# msgfmt, which compiles the catalogs of the translations, the font that has the Chinese
# texts, and xdpyinfo (x11-utils), with which ./play.sh tries the display before the long
# build.
play=(
  cmake make g++ pkg-config
  libgtk-3-dev libx11-dev
  python3 gettext
  fonts-wqy-microhei
  x11-utils
)

# The page: emscripten, fontTools with brotli for the WOFF2 subset of the Chinese font it
# carries, gettext's msgfmt for the catalogs it carries, and the art program on cairo for
# the installable site's icons.
play_web=(
  cmake make
  emscripten
  python3 python3-fonttools python3-brotli python3-cairo gettext
  fonts-wqy-microhei
)

# Everything else is for the tests, the benchmarks, the Windows programs and the package.
workshop=(
  # the unit tests and the benchmarks
  googletest libgtest-dev libbenchmark-dev
  # the desktop icons are drawn at build time by the art program
  python3-cairo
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
  xvfb openbox xdotool imagemagick
  # the conformance suite presses the hot key on the X server itself (XTest)
  libxtst-dev
  # high-density and Wayland tests: an XSETTINGS daemon that changes GTK's window scale,
  # and the Wayland compositor
  xsettingsd weston
  # the Debian package: library dependencies, and the checks of its files
  dpkg-dev lintian appstream desktop-file-utils man-db
  # the page's tests: Chromium (driven by puppeteer-core from the npm registry; Node.js
  # and npm come with the machine)
  chromium
  # the fuzz targets: clang with libFuzzer and its sanitizer runtimes, and llvm-cov for
  # the coverage they reach
  clang libfuzzer-14-dev libclang-rt-14-dev llvm-14
  # the translations' tests: the locales of locales below, under which they start the
  # programs, and the Linux program's windows read as a screen reader reads them (AT-SPI on
  # a D-Bus session, from Debian's Python)
  locales at-spi2-core dbus-daemon python3-gi gir1.2-atspi-2.0
)

# The locales the tests start the programs under: a new machine has C.UTF-8 alone, and a
# program asked for a locale that is not there runs in the C locale.
locales=(en_US.UTF-8 en_GB.UTF-8 zh_CN.UTF-8 zh_TW.UTF-8 zh_HK.UTF-8 de_DE.UTF-8)

set_name=${1:-all}
case $set_name in
play) packages=("${play[@]}") ;;
play-web) packages=("${play_web[@]}") ;;
all) packages=("${play[@]}" "${play_web[@]}" "${workshop[@]}") ;;
*)
  echo "Usage: $0 [play|play-web|all]" >&2
  exit 2
  ;;
esac

missing=()
for package in "${packages[@]}"; do
  # A package named by two sets is asked for once.
  [[ " ${missing[*]} " == *" $package "* ]] && continue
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

# The tests' locales, for every test; playing needs none of them. (locale -a names
# en_US.UTF-8 as en_US.utf8.)
[[ $set_name == all ]] || exit 0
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

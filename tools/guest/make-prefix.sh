#!/bin/sh
# Runs inside the test machine while tools/guest/make-guest.sh makes it: finishes what the
# 32-bit packages could not do in the build folder, then makes the wine prefix that every
# test run starts from, on the prefix disk (/prefix/prefix), with the tests' own
# make_prefix (tests/e2e/wine/session.sh, carried in on the exchange disk).
set -eu

# GLib's 32-bit module cache: its maintainer script needs a kernel that runs 32-bit code.
for querymodules in /usr/lib/*-linux-gnu/glib-2.0/gio-querymodules; do
  "$querymodules" "${querymodules%/glib-2.0/gio-querymodules}/gio/modules" || true
done
dpkg --configure -a

rm -rf /prefix/prefix
exec bash -c '
  set -euo pipefail
  source /exchange/wine/session.sh
  Xvfb :7 -screen 0 1024x768x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
  xvfb=$!
  export DISPLAY=:7
  start=$SECONDS
  make_prefix /prefix/prefix
  echo "kolvane-guest: the wine prefix took $((SECONDS - start)) s"
  kill $xvfb
  du -sh /prefix/prefix
'

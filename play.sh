#!/usr/bin/env bash
# Sets up, builds and starts the game. It installs from Debian's archive only what is missing
# of what playing needs (tools/install-deps.sh play or play-web; ./test.sh installs the
# tools of the tests too).
#
# ./play.sh builds the Linux program (the `linux` preset) and starts build/linux/kolvane.
# Without a display it says so at once, before anything is installed or built.
#
# ./play.sh --web builds the game for a browser instead (the `web` preset) and prints the
# path of the page, build/web/kolvane.html, which runs when opened from disk.
#
# ./play.sh --web --serve [PORT] builds the installable site, build/web/site, and serves it on
# 127.0.0.1 (on PORT, or on 8765 unless that is taken) with Python's standard library,
# printing its address; Ctrl+C ends it.
set -euo pipefail
cd "$(dirname "$0")"

help_text() {
  cat <<'TEXT'
Usage: ./play.sh [--web [--serve [PORT]]]

Sets up, builds and starts Kolvane. What playing needs and this machine lacks is installed
from Debian's archive first (with apt-get, as root or through sudo): the compiler, CMake and
GTK for the Linux program, emscripten for the page; never the tools of the tests.

  ./play.sh                        build the Linux program (build/linux/kolvane) and start
                                   it in a window on this desktop (X11 or Wayland)
  ./play.sh --web                  build the game for a browser and print the path of the
                                   page, build/web/kolvane.html, which plays when opened
                                   from disk
  ./play.sh --web --serve [PORT]   build the installable site, build/web/site, and serve it
                                   at http://127.0.0.1:PORT/ (8765 by default, or a free
                                   port); Ctrl+C ends it
  ./play.sh --help                 show this text

./test.sh builds and runs every test, and installs what the tests need too.
TEXT
}

usage() {
  echo "usage: ./play.sh [--web [--serve [PORT]]] (./play.sh --help tells more)" >&2
  exit 2
}

if [[ $# -eq 1 && ( "$1" == "--help" || "$1" == "-h" ) ]]; then
  help_text
  exit 0
fi

if [[ $# -gt 0 ]]; then
  [[ "$1" == "--web" && $# -le 3 ]] || usage
  serve=0
  port=()
  if [[ $# -ge 2 ]]; then
    [[ "$2" == "--serve" ]] || usage
    serve=1
    if [[ $# -eq 3 ]]; then
      [[ "$3" =~ ^[0-9]+$ ]] || usage
      port=(--port "$3")
    fi
  fi
  # Standard output carries the page's path alone.
  tools/install-deps.sh play-web >&2
  cmake --preset web >&2
  if [[ $serve -eq 0 ]]; then
    cmake --build --preset web -j "$(nproc)" --target kolvane >&2
    page="$PWD/build/web/kolvane.html"
    echo "play.sh: open this page in a browser (it needs no network):" >&2
    echo "$page"
    exit 0
  fi
  cmake --build --preset web -j "$(nproc)" --target kolvane_site >&2
  echo "play.sh: the game's site, to play and install in a browser on this machine (Ctrl+C ends it):" >&2
  exec python3 tools/serve_site.py build/web/site "${port[@]}"
fi

no_display() {
  echo "play.sh: $1: the game needs a graphical desktop (X11 or Wayland)." >&2
  exit 1
}

# A Wayland socket path may be absolute or relative to XDG_RUNTIME_DIR.
wayland_socket() {
  local name=${WAYLAND_DISPLAY:-}
  [[ -n "$name" ]] || return 1
  [[ "$name" == /* ]] || name="${XDG_RUNTIME_DIR:-/nonexistent}/$name"
  [[ -S "$name" ]]
}

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  no_display "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
fi

tools/install-deps.sh play

# The display must open before the long build: xdpyinfo (x11-utils) is installed by now.
if ! wayland_socket; then
  if [[ -z "${DISPLAY:-}" ]]; then
    no_display "cannot reach the Wayland display ${WAYLAND_DISPLAY}"
  elif ! xdpyinfo >/dev/null 2>&1; then
    no_display "cannot open the display ${DISPLAY}"
  fi
fi

cmake --preset linux
cmake --build --preset linux -j "$(nproc)" --target kolvane
exec build/linux/kolvane

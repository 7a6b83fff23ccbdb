# Sourced by the wine scripts: chooses the wine that runs the Windows programs, and gives
# each run a fresh prefix. On the build machines it is Debian's wine64, for the 64-bit
# build. In the test machine of the 32-bit program (tools/guest), Debian's wine with its
# 32-bit half: the guest sets WINELOADER and WINESERVER, and KOLVANE_WINE_PREFIX_TEMPLATE
# names the prefix made once when the machine was made.
# Debian 12 has no wine64 on PATH, and /usr/bin/wine would start the 32-bit loader.
export WINELOADER=${WINELOADER:-/usr/lib/wine/wine64}
export WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
export WINEDEBUG=${WINEDEBUG:--all}
# A new prefix must not offer to download Mono or Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Points WINEPREFIX at a fresh prefix in the folder $1, which must not exist yet. With a
# template, the template is laid under the folder as an overlay, so nothing is copied and
# the template never changes; without one, wine makes the prefix at the first program.
fresh_prefix() {
  export WINEPREFIX=$1
  if [[ -n "${KOLVANE_WINE_PREFIX_TEMPLATE:-}" ]]; then
    mkdir -p "$1" "$1.changes" "$1.work"
    mount -t overlay overlay \
      -o "lowerdir=$KOLVANE_WINE_PREFIX_TEMPLATE,upperdir=$1.changes,workdir=$1.work" "$1"
  fi
}

# Ends every wine process of the prefix and takes the overlay away again.
release_prefix() {
  [[ -n "${WINEPREFIX:-}" && -d "$WINEPREFIX" ]] || return 0
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  if mountpoint -q "$WINEPREFIX"; then
    umount "$WINEPREFIX" || umount -l "$WINEPREFIX"
  fi
}

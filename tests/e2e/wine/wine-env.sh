# Sourced by the wine scripts: chooses the wine that runs the Windows programs. Without
# KOLVANE_WINE it is Debian's wine64; KOLVANE_WINE names the folder of another wine build
# (with bin/wine and bin/wineserver), such as the WoW64 wine that tools/wow64-wine.sh
# builds to run 32-bit programs.
if [[ -n "${KOLVANE_WINE:-}" ]]; then
  if [[ ! -x "$KOLVANE_WINE/bin/wine" || ! -x "$KOLVANE_WINE/bin/wineserver" ]]; then
    echo "No wine in $KOLVANE_WINE/bin (tools/wow64-wine.sh builds it)" >&2
    exit 1
  fi
  export WINELOADER=$KOLVANE_WINE/bin/wine
  export WINESERVER=$KOLVANE_WINE/bin/wineserver
else
  # Debian 12 has no wine64 on PATH, and /usr/bin/wine would start the 32-bit loader.
  export WINELOADER=/usr/lib/wine/wine64
  export WINESERVER=/usr/lib/wine/wineserver
fi
export WINEDEBUG=${WINEDEBUG:--all}
# A new prefix must not offer to download Mono or Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Sourced by the wine tests: starts a virtual X server on a free display with a window
# manager, and a fresh wine prefix beside the test's files whose fonts show Chinese text;
# everything is stopped and removed again when the test's shell exits. The wine and the
# prefix are chosen in wine-env.sh.
# Usage: source session.sh; start_session WORK_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
WINE=$WINELOADER

session_pids=()
session_dir=

stop_session() {
  release_prefix
  local pid
  for pid in "${session_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${session_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  session_pids=()
  [[ -n "$session_dir" ]] && rm -rf "$session_dir"
  session_dir=
}

# Starts Xvfb (its display number chosen by the server itself), openbox and the prefix.
start_session() {
  local parent=$1
  mkdir -p "$parent"
  session_dir=$(mktemp -d "$parent/session.XXXXXX")
  trap stop_session EXIT

  local display_file="$session_dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_file" 2>"$session_dir/xvfb.log" &
  session_pids+=($!)
  local tries=0
  while [[ ! -s "$display_file" ]]; do
    ((++tries > 100)) && { echo "Xvfb did not start" >&2; cat "$session_dir/xvfb.log" >&2; return 1; }
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$display_file")"

  # Without a window manager wine waits about two seconds for every window it hides.
  openbox --sm-disable >"$session_dir/openbox.log" 2>&1 &
  session_pids+=($!)

  fresh_prefix "$session_dir/prefix"
  [[ -n "${KOLVANE_WINE_PREFIX_TEMPLATE:-}" ]] || make_prefix "$WINEPREFIX"
}

# Makes a wine prefix in the folder $1 (an X server must be running) in which every face
# the program's texts use is shown with a font that has Chinese glyphs.
make_prefix() {
  export WINEPREFIX=$1
  "$WINE" wineboot --init >"$(dirname "$1")/wineboot.log" 2>&1
  "$WINESERVER" -w

  local reg
  reg="$(dirname "$1")/fonts.reg"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    local face
    for face in "System" "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "SimSun" "宋体"; do
      printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
    done
  } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg"
  "$WINE" regedit /S "$(winepath_of "$reg")"
  "$WINESERVER" -w
}

# A Unix path as the wine program sees it (drive Z: is the root).
winepath_of() {
  printf 'Z:%s' "${1//\//\\}"
}

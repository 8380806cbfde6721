#!/usr/bin/env bash
# Runs the GUI tests of kestrava.exe under Wine on an Xvfb display of their own, in a Wine prefix
# of their own (the tests register a .wav handler in it), then stages a search and writes a
# screenshot of the window. Stops only the X server and the Wine processes it started.
#   run_gui_tests.sh KESTRAVA_EXE DRIVER_EXE RECORDER_EXE MEDIA_DIR OUT_DIR WINE_RUN [gtest flags]
#   run_gui_tests.sh ... WINE_RUN --screenshot-only       (the screenshot, no tests)
#   run_gui_tests.sh ... WINE_RUN --windows VERSION,... [gtest flags]
#       once with Wine reporting each Windows in turn (as winecfg -v VERSION sets it: win98,
#       win2k, ...) in the prefix of OUT_DIR, and no screenshot
set -euo pipefail
kestrava=$1 driver=$2 recorder=$3 media=$4 out=$(realpath "$5") wine_run=$6
shift 6
run_tests=true screenshot=true windows=""
[[ ${1:-} == --screenshot-only ]] && { run_tests=false; shift; }
[[ ${1:-} == --windows ]] && { windows=$2; screenshot=false; shift 2; }

winpath() { local p; p=$(realpath "$1"); echo "Z:${p//\//\\}"; }

mkdir -p "$out/received"
export WINEPREFIX=$out/gui-wineprefix

source "$(dirname "$0")/../../../scripts/xvfb-display.sh"
cleanup() {
  WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1 || true
  stop_display
}
trap cleanup EXIT
start_display "$out/xvfb.log" 1024x768 || exit 1

# Sets the Windows that Wine reports in this prefix, as winecfg -v does, and checks it took.
report_windows() {
  "$wine_run" winecfg -v "$1"
  local reported
  reported=$("$wine_run" winecfg -v | tr -d '\r')
  [[ $reported == "$1" ]] || { echo "Wine reports Windows '$reported', not '$1'" >&2; exit 1; }
  echo "== Wine reports Windows $1"
}

args=("$(winpath "$kestrava")" "$(winpath "$recorder")" "$(winpath "$out/received")" "$(winpath "$media")")
status=0
if [[ -n $windows ]]; then
  for version in ${windows//,/ }; do
    report_windows "$version"
    "$wine_run" "$driver" "$@" "${args[@]}" || status=$?
  done
elif $run_tests; then
  "$wine_run" "$driver" "$@" "${args[@]}" || status=$?
fi

# Takes the screen once it holds still: two captures in a row alike (Wine hands a painted
# window to X on its own schedule).
capture_settled() {
  local now=$out/screen-now.ppm before=$out/screen-before.ppm
  rm -f "$before"
  for _ in $(seq 50); do
    import -window root "ppm:$now" || return 1
    if [[ -f $before ]] && cmp -s "$now" "$before"; then
      convert "$now" "$1"
      rm -f "$now" "$before"
      return 0
    fi
    mv "$now" "$before"
  done
  echo "the screen did not settle" >&2
  return 1
}

# The window after a full search, for a person to look at.
rm -f "$out/screenshot.png"
if $screenshot; then
  if ! $run_tests && [[ ! -f $WINEPREFIX/.unmanaged ]]; then
    # With no window manager on the display, a managed window that closes waits two seconds
    # for one to withdraw it; unmanaged, the program ends at once, and draws the same pixels.
    "$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
    touch "$WINEPREFIX/.unmanaged"
  fi
  if "$wine_run" "$driver" --stage "${args[@]}"; then
    capture_settled "$out/screenshot.png" && echo "screenshot: $out/screenshot.png"
    "$wine_run" "$driver" --close || true
  fi
fi
exit $status

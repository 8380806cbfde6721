#!/usr/bin/env bash
# Pictures of the setup program's pages, for a person to look at: runs setup.exe under Wine
# on an Xvfb display of its own, on the fake simulator folder of setup_wine_test.sh (run that
# first; its prefix holds the simulator's registry entry), steps through the pages with the
# keyboard and writes one PNG per page, then the uninstaller's. Stops only the X server and the
# Wine processes it started.
#   setup_screenshots.sh WORK OUT_DIR      WORK: setup_wine_test.sh's folder
set -euo pipefail
work=$(realpath "${1:?usage: setup_screenshots.sh WORK OUT_DIR}")
mkdir -p "${2:?usage: setup_screenshots.sh WORK OUT_DIR}"
out=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../scripts/wine-run
export WINEPREFIX=$work/wineprefix
setup=$(ls "$work"/dist/*-setup.exe)
win() { echo "Z:${1//\//\\}"; }

source "$here/../../scripts/xvfb-display.sh"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  stop_display
}
trap cleanup EXIT
start_display "$out/xvfb.log" 800x600 || exit 1

# The window whose title holds TITLE, once it is there.
window() {
  local id=""
  for _ in $(seq 300); do
    id=$(xdotool search --name "$1" 2>/dev/null | tail -n 1) && [[ -n $id ]] && break
    sleep 0.1
  done
  echo "$id"
}
shot() {  # NAME [SECONDS]: the screen after the page has settled
  sleep "${2:-1.5}"
  import -window root "$out/$1.png"
  echo "$out/$1.png"
}
keys() { xdotool key --delay 150 "$@"; }

wineserver -w  # the test's own Wine processes are gone
mkdir -p "$work/sim/NoGauges"
"$wine_run" "$setup" >/dev/null 2>&1 &
setup_pid=$!
id=$(window "Airliner Gauge Pack")
[[ -n $id ]] || { echo "setup's window did not appear" >&2; exit 1; }
shot 1-welcome
keys Return
shot 2-simulator-folder
# A folder without Gauges is refused with a line that says why.
keys ctrl+a
xdotool type --delay 20 "$(win "$work/sim/NoGauges")"
keys Return
shot 3-no-gauges-refused
keys Return
keys ctrl+a
xdotool type --delay 20 "$(win "$work/sim/FS2002")"
keys Return
keys Down
shot 4-aircraft
keys Return
shot 5-installed 5
keys Return
shot 6-finish
keys Return
wait "$setup_pid" || true
rmdir "$work/sim/NoGauges"

uninstall="$WINEPREFIX/drive_c/Program Files/Airliner Gauge Pack/uninstall.exe"
"$wine_run" "$uninstall" >/dev/null 2>&1 &
window "Uninstall" >/dev/null
shot 7-uninstall-confirm
keys Return
shot 8-uninstalled 5
keys Return
wineserver -w

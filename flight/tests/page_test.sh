#!/usr/bin/env bash
# Replays the first seconds of the built-in flight through the four native gauges, makes the
# flight page from it and checks the page in headless Chromium.
# usage: page_test.sh MAKE_FLIGHT PANELSIM FLIGHT_PAGE WORK_DIR MODULE_DIR...
set -euo pipefail
make_flight=$1 panelsim=$2 flight_page=$3 work=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
"$make_flight" --until 40 --frame-seconds 2 --scenario "$work/flight.yaml" --series "$work/series.csv"
dirs=()
for d in "$@"; do dirs+=(--module-dir "$d"); done
"$panelsim" replay "$work/flight.yaml" -o "$work/replay" "${dirs[@]}"
"$flight_page" --frames "$work/replay/frames" --series "$work/series.csv" --frame-seconds 2 --playback-fps 8 \
  -o "$work/flight.html"
"$here/page_in_browser.sh" "$work/flight.html" "$work/flight.png"

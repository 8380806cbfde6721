#!/usr/bin/env bash
# Replays the first 100 s of the built-in flight through the four native gauges, makes the
# flight page from it and checks the page in headless Chromium (page_check.py).
# usage: page_test.sh MAKE_FLIGHT PANELSIM FLIGHT_PAGE WORK_DIR MODULE_DIR...
set -euo pipefail
make_flight=$1 panelsim=$2 flight_page=$3 work=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
"$make_flight" --until 100 --frame-seconds 2 --scenario "$work/flight.yaml" --series "$work/series.csv" \
  --events "$work/events.csv"
dirs=()
for d in "$@"; do dirs+=(--module-dir "$d"); done
"$panelsim" replay "$work/flight.yaml" -o "$work/replay" "${dirs[@]}"
"$flight_page" --frames "$work/replay/frames" --series "$work/series.csv" --events "$work/events.csv" \
  --trace "$work/replay/trace.csv" -o "$work/flight.html"
/usr/bin/python3 "$here/page_check.py" "$work/flight.html" "$work/replay/frames" "$work/flight.png"

#!/usr/bin/env bash
# Builds a small flight page from a few frames and checks it in the browser.
# usage: page_test.sh FLIGHT_PAGE_TOOL BITMAP WORK_DIR
set -euo pipefail
tool=$1 bitmap=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work/frames"
for i in 0 1 2 3; do convert "$bitmap" -rotate $((i * 90)) "$work/frames/frame_$i.png"; done
printf 'time,airspeed,altitude,vertical_speed,mach\n0,0,0,0,0\n2,120,400,1800,0.18\n4,180,1500,2500,0.28\n6,240,3200,2200,0.38\n' \
  >"$work/series.csv"
"$tool" --frames "$work/frames" --series "$work/series.csv" --frame-seconds 2 --playback-fps 5 -o "$work/flight.html"
"$here/page_in_browser.sh" "$work/flight.html" "$work/flight.png"

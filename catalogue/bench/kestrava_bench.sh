#!/usr/bin/env bash
# Figures for kestrava.exe: its size with all its media (goal: at most 600 KiB) and the time from
# start to its window being shown under Wine (goal: under half a second). Not a test.
#   catalogue/bench/kestrava_bench.sh [BUILD_DIR]      (default: build/win32)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build/win32}")
exe=$build/catalogue/kestrava.exe
timer=$build/catalogue/window_start_time.exe
cmake --build "$build" --target kestrava_build window_start_time -j "${PACK_JOBS:-$(nproc)}" >/dev/null

size=$(stat -c %s "$exe")
awk -v s="$size" 'BEGIN { printf "kestrava.exe: %d bytes = %.1f KiB (goal <= 600 KiB), media included\n", s, s / 1024 }'

display=""
for n in $(seq 200 239); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=$n; break; fi
done
[[ -n $display ]] || { echo "no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export WINEPREFIX=$build/catalogue/bench-wineprefix
trap 'wineserver -k >/dev/null 2>&1 || true; kill $xvfb_pid 2>/dev/null || true; wait $xvfb_pid 2>/dev/null || true' EXIT
export DISPLAY=:$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# The first start sets up the prefix and the Wine server; the figures are for a warm system.
"$here/../../scripts/wine-run" "$timer" "Z:${exe//\//\\}" 1 >/dev/null
"$here/../../scripts/wine-run" "$timer" "Z:${exe//\//\\}" 10

#!/usr/bin/env bash
# Loads a flight page in headless Chromium: it must log no console error, and its self-check
# (#selftest: play advances, the slider moves the picture) must pass. Saves a screenshot.
# usage: page_in_browser.sh PAGE.html SCREENSHOT.png
set -euo pipefail
page=$(realpath "$1")
shot=$2
browser=$(command -v chromium || command -v chromium-browser || true)
[[ -n $browser ]] || { echo "page_in_browser: chromium not found on PATH" >&2; exit 1; }
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$profile" --hide-scrollbars)
[[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)  # Chromium refuses to start as root otherwise

log=$profile/console.log
dom=$(timeout 120 "$browser" "${flags[@]}" --enable-logging=stderr --v=0 --virtual-time-budget=8000 \
  --dump-dom "file://$page#selftest" 2>"$log")
result=$(grep -o '<div id="selftest">[^<]*' <<<"$dom" | sed 's/.*>//' || true)
errors=$(grep -E 'CONSOLE|Uncaught' "$log" | grep -iE 'error|uncaught' || true)
timeout 120 "$browser" "${flags[@]}" --window-size=1280,1000 --screenshot="$shot" "file://$page" >/dev/null 2>&1

status=0
if [[ $result != "selftest passed:"* ]]; then
  echo "page_in_browser: self-check did not pass: ${result:-no result}" >&2
  status=1
fi
if [[ -n $errors ]]; then
  echo "page_in_browser: console errors:" >&2
  echo "$errors" >&2
  status=1
fi
[[ -s $shot ]] || { echo "page_in_browser: no screenshot" >&2; status=1; }
[[ $status -eq 0 ]] && echo "page_in_browser: $result; no console errors; screenshot $shot"
exit $status

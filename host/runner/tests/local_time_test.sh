#!/usr/bin/env bash
# Local time in a Windows program of the build tree's prefix, which holds no Windows time zone
# names: its bias, daylight rule and clock are still those of the Unix zone in TZ, for zones with
# and without daylight time, either side of UTC.
#   local_time_test.sh PROBE_EXE
set -euo pipefail
probe=$1
wine_run=$(cd "$(dirname "$0")/../../../scripts" && pwd)/wine-run
fail() { echo "FAIL: $*" >&2; exit 1; }

# A zone's UTC offset in minutes at a time `date -d` reads ("" for now).
offset() {
  local z
  z=$(TZ=$1 date ${2:+-d "$2"} +%z)
  echo $(((${z:0:1}1) * (10#${z:1:2} * 60 + 10#${z:3:2})))
}

year=$(date -u +%Y)
for zone in UTC Europe/Berlin America/New_York Asia/Kolkata Australia/Sydney; do
  [[ -f /usr/share/zoneinfo/$zone ]] || fail "no zone $zone in /usr/share/zoneinfo (apt-get install tzdata)"
  winter=$(offset "$zone" "$year-01-15 12:00") summer=$(offset "$zone" "$year-07-15 12:00")
  standard=$((winter < summer ? winter : summer)) saving=$((winter < summer ? summer - winter : winter - summer))
  got=$(TZ=$zone "$wine_run" "$probe" | tr -d '\r')
  read -r _ bias _ standard_bias _ daylight_bias _ month _ id _ local <<<"$got"
  now=$(offset "$zone")
  what="$zone (standard $standard, saving $saving, now $now): $got"
  [[ $bias -eq $((-standard)) && $standard_bias -eq 0 ]] || fail "bias of $what"
  [[ $local -eq $now ]] || fail "local time of $what"
  # A zone without daylight time has no rule; its daylight bias is then never used.
  if ((saving == 0)); then
    [[ $month -eq 0 ]] || fail "a daylight rule in $what"
  else
    [[ $month -ne 0 && $daylight_bias -eq $((-saving)) ]] || fail "daylight rule of $what"
    [[ $id -eq $((now == standard ? 1 : 2)) ]] || fail "standard or daylight in $what"
  fi
done
echo "ok"

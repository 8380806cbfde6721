#!/usr/bin/env bash
# The build tree's Wine prefix, made and quieted by scripts/wine-run as panelsim quiets a prefix
# of its own: nothing is left that Wine would start with its server, no service set to start,
# no root device whose driver loads at boot, no program run at boot, no time zone names that
# every process would search.
#   quiet_prefix_test.sh   (in the build tree)
set -euo pipefail
wine_run=$(cd "$(dirname "$0")/../../../scripts" && pwd)/wine-run
fail() { echo "FAIL: $*" >&2; exit 1; }
query() { "$wine_run" reg query "$@" 2>/dev/null | tr -d '\r'; }

starting=$(query 'HKLM\System\CurrentControlSet\Services' /s /v Start | grep -B1 -E 'Start +REG_DWORD +0x[012]$' || true)
[[ -z $starting ]] || fail "services set to start with Wine's server:"$'\n'"$starting"
devices=$(query 'HKLM\System\CurrentControlSet\Enum\ROOT' /s /v Service)
grep -q 'Number of matches found: 0' <<<"$devices" || fail "root devices loaded at boot:"$'\n'"$devices"
run_at_boot=$(query 'HKLM\Software\Microsoft\Windows\CurrentVersion\RunServices' | grep REG_ || true)
[[ -z $run_at_boot ]] || fail "run at boot:"$'\n'"$run_at_boot"
zones=$(query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Time Zones' | grep -c 'Time Zones\\' || true)
[[ $zones -eq 0 ]] || fail "$zones time zones in the registry"
echo "ok"

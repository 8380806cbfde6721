#!/usr/bin/env bash
# Two commands on a .gau a second apart, in panelsim's own prefix: the second finds Wine's
# server up (it stays 3 s after its last program) and Wine is not booted again. Run as Debian
# starts Wine, the server ended with the first command and the second booted it again.
#   back_to_back_test.sh PANELSIM RUNNER MODULE
set -euo pipefail
panelsim=$1 runner=$2 module=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
unset WINEPREFIX

"$panelsim" info "$module" --runner "$runner" >/dev/null
sleep 1  # a server that ended with its last program is gone by then
# Wine names each library a process loads; a boot loads wineboot.exe.
loads=$(WINEDEBUG=+loaddll "$panelsim" info "$module" --runner "$runner" 2>&1 >/dev/null)
! grep -q 'wineboot\.exe' <<<"$loads" || fail "the second command booted Wine again:"$'\n'"$(grep wineboot <<<"$loads")"
grep -q 'Loaded .*panelsim\.exe' <<<"$loads" || fail "no library loads seen (WINEDEBUG not passed on?):"$'\n'"$loads"
echo "ok"

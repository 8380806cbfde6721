#!/usr/bin/env bash
# The Wine prefix panelsim starts the runner in, with a Wine that only notes what it is asked:
# the prefix it chose itself is made once and its unused services set to start on demand
# once; a WINEPREFIX of the user's is made if missing but otherwise left as it is.
#   wine_prefix_test.sh PANELSIM
set -euo pipefail
panelsim=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export XDG_RUNTIME_DIR=$tmp/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$tmp/bin" "$tmp/tree"
for tool in wine wineboot wineserver; do
  printf '#!/bin/sh\nprintf "%%s\\n" "%s $* | $WINEPREFIX | $WINEDLLOVERRIDES" >>"%s"\n' "$tool" "$tmp/log" >"$tmp/bin/$tool"
  chmod +x "$tmp/bin/$tool"
done
echo 'mkdir -p "$WINEPREFIX"' >>"$tmp/bin/wineboot"
touch "$tmp/tree/CMakeCache.txt"
printf 'MZ' >"$tmp/tree/runner.exe"
printf 'MZ' >"$tmp/module.gau"
export PANELSIM_WINE=$tmp/bin/wine

# One command; the log of what Wine was asked (the runner says nothing, so the command fails).
run() {
  rm -f "$tmp/log"
  "$panelsim" info "$tmp/module.gau" --runner "$tmp/tree/runner.exe" >/dev/null 2>&1 && fail "a silent runner passed"
  cat "$tmp/log"
}
count() { grep -c -- "$1" <<<"$2" || true; }
expect() {  # WHAT LOG PATTERN COUNT
  local n
  n=$(count "$3" "$2")
  [[ $n -eq $4 ]] || fail "$1: '$3' $n times, not $4, in:"$'\n'"$2"
}
services=(Eventlog MountMgr NDIS nsiproxy PlugPlay)
own=$tmp/tree/wineprefix

log=$(unset WINEPREFIX WINEDLLOVERRIDES; run)
expect "own prefix, first start" "$log" "^wineboot -i | $own |" 1
for s in "${services[@]}"; do
  expect "own prefix, first start" "$log" "^wine reg add HKLM\\\\System\\\\CurrentControlSet\\\\Services\\\\$s /v Start /t REG_DWORD /d 3 /f | $own |" 1
done
expect "own prefix, first start" "$log" "^wine $tmp/tree/runner.exe runner | $own | mscoree,mshtml=;winemenubuilder.exe=d$" 1
[[ -f $own/.pack-ready && -f $own/.pack-on-demand ]] || fail "own prefix: not marked made"

log=$(unset WINEPREFIX WINEDLLOVERRIDES; run)
expect "own prefix, next start" "$log" "^wine" 1
expect "own prefix, next start" "$log" " runner " 1

# A prefix made before its services were set (an older panelsim's) gets them set, once.
rm "$own/.pack-on-demand"
log=$(unset WINEPREFIX; run)
expect "older own prefix" "$log" "^wineboot" 0
expect "older own prefix" "$log" "^wine reg add" 5

user=$tmp/user-prefix
log=$(WINEPREFIX=$user WINEDLLOVERRIDES=user= run)
expect "user's prefix, first start" "$log" "^wineboot -i | $user |" 1
expect "user's prefix, first start" "$log" "reg add" 0
expect "user's prefix, first start" "$log" "^wine $tmp/tree/runner.exe runner | $user | user=$" 1
[[ ! -e $user/.pack-on-demand ]] || fail "user's prefix: marked on demand"
echo "ok"

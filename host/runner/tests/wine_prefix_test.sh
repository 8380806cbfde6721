#!/usr/bin/env bash
# The Wine prefix panelsim starts the runner in, with a Wine that only notes what it is asked:
# the prefix it chose itself is made once and quiet_prefix.reg imported into it once (again
# after a newer Wine updated the prefix), with the mark scripts/wine-run shares, and its server
# started to stay 3 s after its last program before the runner starts; a WINEPREFIX of the
# user's is made if missing but otherwise left as it is. A plan's runner is started, its
# prefix made, as soon as the plan's gauges are read, before the rest is checked.
#   wine_prefix_test.sh PANELSIM TWIN_MODULE
set -euo pipefail
panelsim=$1 twin=$2
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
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
printf '%s\n' 'mkdir -p "$WINEPREFIX"' "printf '1676758571\\r\\n' >\"\$WINEPREFIX/.update-timestamp\"" >>"$tmp/bin/wineboot"
# What a registry import was given.
echo '[ "$1 $2" != "reg import" ] || cp "$WINEPREFIX/drive_c/pack-quiet.reg" "'"$tmp"'/imported.reg"' >>"$tmp/bin/wine"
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
own=$tmp/tree/wineprefix
import="^wine reg import C:\\\\pack-quiet.reg | $own |"

log=$(unset WINEPREFIX WINEDLLOVERRIDES; run)
expect "own prefix, first start" "$log" "^wineboot -i | $own |" 1
expect "own prefix, first start" "$log" "$import" 1
cmp -s "$tmp/imported.reg" "$source_dir/host/runner/quiet_prefix.reg" || fail "own prefix: imported another file"
[[ ! -e $own/drive_c/pack-quiet.reg ]] || fail "own prefix: the imported file left behind"
expect "own prefix, first start" "$log" "^wine $tmp/tree/runner.exe runner | $own | mscoree,mshtml=;winemenubuilder.exe=d$" 1
[[ -f $own/.pack-ready && -f $own/.pack-quiet ]] || fail "own prefix: not marked made"

log=$(unset WINEPREFIX WINEDLLOVERRIDES; run)
quiet_dlls="mscoree,mshtml=;winemenubuilder.exe=d"
[[ $log == "wineserver -p3 | $own | $quiet_dlls"$'\n'"wine $tmp/tree/runner.exe runner | $own | $quiet_dlls" ]] ||
  fail "own prefix, next start: not the server, then the runner:"$'\n'"$log"

# scripts/wine-run reads the same mark: it imports nothing into the prefix panelsim quieted.
log=$(cd "$tmp/tree" && unset WINEPREFIX && PATH=$tmp/bin:$PATH && rm -f "$tmp/log" &&
  "$source_dir/scripts/wine-run" program.exe && cat "$tmp/log")
expect "scripts/wine-run after panelsim" "$log" "^wine " 1
expect "scripts/wine-run after panelsim" "$log" "^wine program.exe | $own |" 1
expect "scripts/wine-run after panelsim" "$log" "^wineserver -p3 | $own |" 1

# A prefix quieted before (by a panelsim without the mark, or with another registry file), or
# updated by a newer Wine since: imported again, once.
for change in "rm $own/.pack-quiet" "printf '1676758571\r\n' >$own/.pack-quiet" "echo 1700000000 >$own/.update-timestamp"; do
  eval "$change"
  log=$(unset WINEPREFIX; run)
  expect "after $change" "$log" "^wineboot" 0
  expect "after $change" "$log" "$import" 1
  log=$(unset WINEPREFIX; run)
  expect "after $change, next start" "$log" "reg import" 0
done

# A server another program of the prefix holds up (its wait never ends): quieted again all the
# same, without waiting on that program, by panelsim and by scripts/wine-run.
cp "$tmp/bin/wineserver" "$tmp/wineserver.plain"
echo '[ "$1" != "-w" ] || exec sleep 120' >>"$tmp/bin/wineserver"
rm "$own/.pack-quiet"
log=$(unset WINEPREFIX; timeout 60 "$panelsim" info "$tmp/module.gau" --runner "$tmp/tree/runner.exe" 2>&1 || true)
expect "server held up" "$(cat "$tmp/log")" "$import" 1
[[ -f $own/.pack-quiet ]] || fail "server held up: not marked quieted:"$'\n'"$log"
rm "$own/.pack-quiet"
(cd "$tmp/tree" && unset WINEPREFIX && PATH=$tmp/bin:$PATH && timeout 60 "$source_dir/scripts/wine-run" program.exe) ||
  fail "scripts/wine-run, server held up: did not end"
[[ -f $own/.pack-quiet ]] || fail "scripts/wine-run, server held up: not marked quieted"
cp "$tmp/wineserver.plain" "$tmp/bin/wineserver"

user=$tmp/user-prefix
log=$(WINEPREFIX=$user WINEDLLOVERRIDES=user= run)
expect "user's prefix, first start" "$log" "^wineboot -i | $user |" 1
expect "user's prefix, first start" "$log" "reg import" 0
expect "user's prefix, first start" "$log" "^wineserver -p" 0
expect "user's prefix, first start" "$log" "^wine $tmp/tree/runner.exe runner | $user | user=$" 1
[[ ! -e $user/.pack-quiet ]] || fail "user's prefix: marked quieted"

# A plan whose fourth line is no step: the runner of its .gau is started (its prefix made)
# before that line is read; a plan of twins alone starts no Wine.
for module in "$tmp/module.gau" "$twin"; do
  printf 'panelsim-plan 1\ngauge g %s 0 0\nupdate 1\nbogus\n' "$module" >"$tmp/plan.txt"
  rm -rf "$tmp/log" "$tmp/tree/wineprefix"
  status=0
  err=$(unset WINEPREFIX; "$panelsim" run "$tmp/plan.txt" -o "$tmp/trace.csv" --runner "$tmp/tree/runner.exe" 2>&1) ||
    status=$?
  [[ $status -eq 4 && $err == "$tmp/plan.txt:4: unknown step 'bogus'" ]] || fail "$module: exit $status, said: $err"
  log=$(cat "$tmp/log" 2>/dev/null || true)
  expect "plan of $module" "$log" "^wineboot -i" "$([[ $module == "$twin" ]] && echo 0 || echo 1)"
done
echo "ok"

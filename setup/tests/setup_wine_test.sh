#!/usr/bin/env bash
# The setup program under Wine, on a fake simulator folder (Gauges with a module of the
# simulator's own and an older vq727_asi.gau of other content, two aircraft with CRLF panel.cfg
# files, a third without a panel) found through the simulator's registry entry in this test's
# own prefix:
#   install silently: the modules are in Gauges, the older one kept aside; the trijet's panel.cfg
#   differs from the original by the added lines only; panelsim draws the pop-up window from
#   the installed Gauges folder; the registry and Start menu entries are there;
#   install again: nothing in the simulator's folder changes;
#   uninstall silently: the simulator's folder is byte for byte as before, the pack's own
#   folder, registry and Start menu entries are gone.
# Then the refusals, each leaving everything as it was: a read-only panel.cfg, a folder
# without Gauges. The panel.cfg diff and the final comparison are printed.
set -euo pipefail
package=${1:?usage: setup_wine_test.sh PACKAGE WIN32_BUILD PANELS_DIR NATIVE_PANELSIM RUNNER WORK}
build=$2 panels=$3 native=$4 runner=$5 work=$6
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../scripts/wine-run
export WINEPREFIX=$work/wineprefix
failures=0
fail() { echo "setup_wine_test: $*" >&2; failures=$((failures + 1)); }
win() { echo "Z:${1//\//\\}"; }  # this machine's path as Wine's drive Z: shows it

# A fresh run: the prefix is kept (it takes long to make), what setup leaves in it is not.
rm -rf "$work/sim" "$work/original" "$work/snapshot" "$work/dist" "$work"/*.log "$work/uninstall.exe"
mkdir -p "$work"
PACK_WIN32_BUILD=$build "$package" "$work/dist" >/dev/null 2>"$work/package.log" || { cat "$work/package.log"; exit 1; }
setup=$(ls "$work"/dist/*-setup.exe)
pack=$work/dist/AirlinerGaugePack
version=$(tr -d '\r\n' <"$here/../../VERSION")
"$wine_run" cmd /c exit 0 >/dev/null 2>&1 || true  # the prefix ready
drive_c=$WINEPREFIX/drive_c
pack_dir="$drive_c/Program Files/Airliner Gauge Pack"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\AirlinerGaugePack'
rm -rf "$pack_dir"
"$wine_run" reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
start_menu() { find "$drive_c" -path '*Start Menu*' -name 'Airliner Gauge Pack' 2>/dev/null; }
while read -r d; do [[ -n $d ]] && rm -rf "$d"; done <<<"$(start_menu)"

sim=$work/sim/FS2002
trijet="$sim/Aircraft/Airliner Trijet/panel/panel.cfg"
mkdir -p "$sim/Gauges" "$sim/Aircraft/Airliner Trijet/panel" "$sim/Aircraft/Twin Turboprop/panel" "$sim/Aircraft/Glider"
printf 'MZ the simulator\x27s own module' >"$sim/Gauges/trijet.gau"
printf 'MZ an older airspeed indicator' >"$sim/Gauges/vq727_asi.gau"
cp "$panels/trijet.cfg" "$trijet"
cp "$panels/turboprop.cfg" "$sim/Aircraft/Twin Turboprop/panel/panel.cfg"
printf '[fltsim.0]\r\ntitle=Airliner Trijet\r\n' >"$sim/Aircraft/Airliner Trijet/aircraft.cfg"
printf '[fltsim.0]\r\ntitle=Glider\r\n' >"$sim/Aircraft/Glider/aircraft.cfg"
cp -a "$work/sim" "$work/original"
"$wine_run" reg add 'HKLM\SOFTWARE\Microsoft\Microsoft Games\Flight Simulator\8.0' /v 'EXE Path' /d "$(win "$sim")\\" /f \
  >/dev/null 2>&1

run_setup() {  # LOG ARGS...: the exit status in $status
  local log=$1
  shift
  status=0
  "$wine_run" "$setup" /S "/LOG=$(win "$work/$log")" "$@" >/dev/null 2>&1 || status=$?
}
same_tree() { diff -r --no-dereference "$1" "$2" >"$work/tree.diff" 2>&1; }

# Install: the simulator's folder from the registry, the pop-up window into the trijet.
run_setup install.log "/AIRCRAFT=Airliner Trijet"
[[ $status -eq 0 ]] || fail "install: exit status $status: $(cat "$work/install.log" 2>/dev/null)"
for f in vq727_asi.gau vq727_omi.gau muor_radio_nav1.GAU MUOR_RADIO_NAV2.GAU; do
  cmp -s "$sim/Gauges/$f" "$pack/Gauges/$f" || fail "install: Gauges/$f is not the pack's"
done
cmp -s "$sim/Gauges/vq727_asi.gau.kept-by-setup" "$work/original/FS2002/Gauges/vq727_asi.gau" ||
  fail "install: the older vq727_asi.gau was not kept aside as vq727_asi.gau.kept-by-setup"
echo "== the trijet's panel.cfg after the silent install (diff -u, CR shown as ^M)"
diff -u "$work/original/FS2002/Aircraft/Airliner Trijet/panel/panel.cfg" "$trijet" | sed 's/\r$/^M/' || true
cmp -s "$trijet" "$panels/trijet_added.cfg" || fail "install: the trijet's panel.cfg is not the original plus the added lines"
same_tree "$work/original/FS2002/Aircraft/Twin Turboprop" "$sim/Aircraft/Twin Turboprop" ||
  fail "install: the turboprop was changed: $(cat "$work/tree.diff")"
grep -q "added the pop-up window \[Window02\]" "$work/install.log" || fail "install: the log does not say what it added"
if ! "$native" panel "$trijet" --window 2 --gauges "$sim/Gauges" --runner "$runner" --set 61=250 --updates 2 \
  -o "$work/popup.png" >"$work/panel.log" 2>&1; then
  fail "install: panelsim could not draw the pop-up window: $(cat "$work/panel.log")"
fi
"$wine_run" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' | grep -q "$version" ||
  fail "install: no entry with version $version in the list of installed programs"
menu=$(start_menu)
[[ -n $menu && -f "$menu/Panel catalogue.lnk" && -f "$menu/Uninstall Airliner Gauge Pack.lnk" ]] ||
  fail "install: no Start menu entries"
[[ -f "$pack_dir/kestrava.exe" && -f "$pack_dir/INSTALL.txt" && -f "$pack_dir/uninstall.exe" ]] ||
  fail "install: the pack's folder lacks the catalogue, INSTALL.txt or the uninstaller"

cp "$pack_dir/uninstall.exe" "$work/uninstall.exe"  # for the check of its import table

# Install again: nothing changes in the simulator's folder.
cp -a "$work/sim" "$work/snapshot"
run_setup reinstall.log "/AIRCRAFT=Airliner Trijet"
[[ $status -eq 0 ]] || fail "install again: exit status $status: $(cat "$work/reinstall.log" 2>/dev/null)"
same_tree "$work/snapshot" "$work/sim" || fail "install again changed the simulator's folder: $(cat "$work/tree.diff")"
grep -q "is already there; nothing changed" "$work/reinstall.log" || fail "install again: the log does not say so"

# Uninstall; the uninstaller runs from a copy of itself, so wait for the prefix to be idle.
"$wine_run" "$(win "$pack_dir/uninstall.exe")" /S "/LOG=$(win "$work/uninstall.log")" >/dev/null 2>&1 || true
wineserver -w
echo "== the simulator's folder after the uninstall against the original (diff -r)"
if same_tree "$work/original" "$work/sim"; then
  echo "identical: $(find "$work/sim" -type f | wc -l) files, byte for byte"
else
  cat "$work/tree.diff"
  fail "uninstall: the simulator's folder is not as it was"
fi
[[ ! -e $pack_dir ]] || fail "uninstall: the pack's folder is still there: $(ls "$pack_dir")"
if "$wine_run" reg query "$uninstall_key" >/dev/null 2>&1; then fail "uninstall: the installed programs entry is still there"; fi
[[ -z $(start_menu) ]] || fail "uninstall: the Start menu folder is still there"

# Refusals: each leaves the simulator's folder, the prefix's Program Files and registry alone.
refused() {  # WHAT LOG PHRASE
  [[ $status -eq 2 ]] || fail "$1: exit status $status, expected 2"
  grep -qF "$3" "$work/$2" 2>/dev/null || fail "$1: the log does not say '$3': $(cat "$work/$2" 2>/dev/null)"
  same_tree "$work/original" "$work/sim" || fail "$1: the simulator's folder changed: $(cat "$work/tree.diff")"
  [[ ! -e $pack_dir ]] || fail "$1: the pack's folder was made"
  if "$wine_run" reg query "$uninstall_key" >/dev/null 2>&1; then fail "$1: an installed programs entry was made"; fi
}
chmod a-w "$trijet"
run_setup readonly.log "/AIRCRAFT=Airliner Trijet"
refused "a read-only panel.cfg" readonly.log "panel.cfg: is read-only, so it is left as it was"
chmod u+w "$trijet"
mkdir -p "$work/sim/NoGauges"
run_setup nogauges.log "/SIM=$(win "$work/sim/NoGauges")"
rmdir "$work/sim/NoGauges"
refused "a folder without Gauges" nogauges.log "has no Gauges folder, so it is not the simulator's folder"

if [[ $failures -gt 0 ]]; then
  echo "setup_wine_test: $failures failed"
  exit 1
fi
echo "setup_wine_test: install, install again and uninstall leave the simulator's folder as it was; the refusals change nothing"

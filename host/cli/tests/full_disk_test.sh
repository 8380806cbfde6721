#!/usr/bin/env bash
# On a full disk every command says so with exit status 5 and leaves no file cut short that
# looks whole; a replay that cannot finish leaves the earlier replay's outputs as they were.
# Needs a small tmpfs of its own (mount, as root); skipped (77) where it cannot mount one.
#   full_disk_test.sh PANELSIM MODULE WORK
set -uo pipefail
panelsim=$1 module=$2 work=$3
rm -rf "$work" && mkdir -p "$work/disk"
mount -t tmpfs -o size=256k tmpfs "$work/disk" 2>/dev/null || { echo "SKIPPED: cannot mount a tmpfs here"; exit 77; }
trap 'umount "$work/disk"' EXIT
cd "$work"
disk=$work/disk
cp "$module" inst.so
printf 'gauges:\n  - {name: inst, module: inst}\ntimeline:\n  - {at: 1, frame: one}\nupdates: 40\nframes: 10\n' >good.yaml
"$panelsim" compile good.yaml -o good.plan >/dev/null || exit 1
"$panelsim" replay good.yaml -o "$disk/earlier" >/dev/null || { echo "FAILED: the first replay"; exit 1; }
before=$(cd "$disk/earlier" && find . -type f | sort | xargs md5sum)
head -c 1000000 /dev/zero >"$disk/filler" 2>/dev/null  # the rest of the disk
failures=0
expect_full() {  # WHAT OUTPUT COMMAND...
  local what=$1 output=$2
  shift 2
  local err
  err=$("$@" 2>&1 >/dev/null)
  local rc=$?
  if [[ $rc -ne 5 || $err != *"No space left on device"* || $(wc -l <<<"$err") -ne 1 ]]; then
    echo "FAILED: $what: exit $rc, expected 5 and one line saying the disk is full: $err"
    failures=$((failures + 1))
  fi
  if [[ -e $output ]]; then
    echo "FAILED: $what left $output"
    failures=$((failures + 1))
  fi
}
expect_full "compile" "$disk/plan.txt" "$panelsim" compile good.yaml -o "$disk/plan.txt"
expect_full "run" "$disk/trace.csv" "$panelsim" run good.plan -o "$disk/trace.csv" --module-dir .
expect_full "render" "$disk/x.png" "$panelsim" render inst.so --updates 2 -o "$disk/x.png"
expect_full "replay into a new folder" "$disk/new/trace.csv" "$panelsim" replay good.yaml -o "$disk/new"
expect_full "replay over an earlier one" "$disk/earlier/.replay-*" "$panelsim" replay good.yaml -o "$disk/earlier"
after=$(cd "$disk/earlier" && find . -type f | sort | xargs md5sum)
if [[ $before != "$after" ]]; then
  echo "FAILED: the earlier replay's outputs changed"
  failures=$((failures + 1))
fi
leftovers=$(find "$disk" -name '*.partial-*' -o -name '.replay-*')
if [[ -n $leftovers ]]; then
  echo "FAILED: temporary files left: $leftovers"
  failures=$((failures + 1))
fi
echo "$failures failed"
[[ $failures -eq 0 ]]

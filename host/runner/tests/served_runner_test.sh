#!/usr/bin/env bash
# panelsim runner --serve and --stop, in a runtime folder of the test's own.
#   served_runner_test.sh PANELSIM FAKE_RUNNER
#       with the fake runner (run as it is): a command takes the served runner, also from
#       another folder, and a runner lent to a command that is killed ends; --stop, the idle
#       limit, a rebuilt runner and a folder open to others each leave the command to start its own
#   served_runner_test.sh PANELSIM --real RUNNER PLAN TWIN_TRACE MODULE_ARGS...
#       with the real runner under Wine: the plan's trace through the served runner is the
#       twin's, the command took the runner started ahead, and --stop leaves nothing running
set -euo pipefail
panelsim=$1
shift
tmp=$(mktemp -d)
export XDG_RUNTIME_DIR=$tmp/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
server=""
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts serving; leaves the server's process number in $server.
serve() {
  local line
  line=$("$panelsim" runner --serve "$@") || fail "runner --serve $*: exit $?"
  [[ $line =~ ^"panelsim runner: serving ".*"(process "([0-9]+)", " ]] || fail "runner --serve said: $line"
  server=${BASH_REMATCH[1]}
}
# The one line on stderr of a command that must fail with exit status 1.
fault_line() {
  local err status=0
  err=$("$@" 2>&1 >/dev/null) || status=$?
  [[ $status -eq 1 ]] || fail "$* ended with $status, not 1: $err"
  echo "$err"
}
# Waits for the command CHECK... to succeed: true once it does, false after a minute. Under load a
# process may take seconds to start or end; the wait ends as soon as it has.
eventually() {
  local until=$((SECONDS + 60))
  until "$@"; do
    ((SECONDS < until)) || return 1
    sleep 0.05
  done
}
ended() { [[ ! -e /proc/$1/stat || $(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) == Z ]]; }
gone() { eventually ended "$1"; }  # PID: ended (or a zombie that nobody waits for)
children() { ps -o pid= --ppid "$server" | tr -d ' '; }  # the server's runners
a_child() { [[ -n $(children) ]]; }

if [[ $1 != --real ]]; then
  runner=$1
  printf MZ >"$tmp/m.gau"  # a Windows file as far as the host looks: the fake runner answers first
  served="the runner's Hello has the magic number 0x50545448, not 0x4E525350: that program is no panelsim runner"
  own="the runner speaks protocol version 1, this panelsim "  # and its own version
  info() { FAKE_RUNNER=old fault_line "$panelsim" info "$tmp/m.gau" --runner "$runner"; }

  FAKE_RUNNER=stranger serve --runner "$runner"
  again=$("$panelsim" runner --serve --runner "$runner")
  [[ $again == *"is served already"* ]] || fail "a second --serve said: $again"
  [[ $(info) == "$tmp/m.gau: $served" ]] || fail "the command did not take the served runner: $(info)"
  mkdir "$tmp/elsewhere"
  line=$(cd "$tmp/elsewhere" && info)
  [[ $line == "$tmp/m.gau: $served" ]] || fail "from another folder: $line"

  stopped=$("$panelsim" runner --stop --runner "$runner")
  [[ $stopped == "panelsim runner: stopped serving "* ]] || fail "--stop said: $stopped"
  gone "$server" || fail "the server outlived --stop"
  [[ -z $(ls "$XDG_RUNTIME_DIR/panelsim"/*.sock 2>/dev/null) ]] || fail "--stop left its socket"
  [[ $(info) == "$tmp/m.gau: $own"* ]] || fail "after --stop: $(info)"
  again=$("$panelsim" runner --stop --runner "$runner")
  [[ $again == *"is not served" ]] || fail "a second --stop said: $again"

  FAKE_RUNNER=stranger serve --runner "$runner" --idle 1
  gone "$server" || fail "the server outlived its idle limit"
  [[ $(info) == "$tmp/m.gau: $own"* ]] || fail "after the idle limit: $(info)"

  # A runner rebuilt while served: the command gets the new one, not one started before.
  cp "$runner" "$tmp/runner.sh"
  FAKE_RUNNER=stranger serve --runner "$tmp/runner.sh"
  printf '#!/bin/sh\nFAKE_RUNNER=old exec %q "$@"\n' "$runner" >"$tmp/runner.sh.new"
  chmod +x "$tmp/runner.sh.new"
  mv "$tmp/runner.sh.new" "$tmp/runner.sh"
  line=$(FAKE_RUNNER=old fault_line "$panelsim" info "$tmp/m.gau" --runner "$tmp/runner.sh")
  [[ $line == "$tmp/m.gau: $own"* ]] || fail "a rebuilt runner: $line"
  "$panelsim" runner --stop --runner "$tmp/runner.sh" >/dev/null

  # A command killed while it holds a lent runner takes that runner along.
  FAKE_RUNNER=silent serve --runner "$runner"
  eventually a_child || fail "no runner started ahead"
  ahead=$(children)
  PANELSIM_RUNNER_TIMEOUT=60 "$panelsim" info "$tmp/m.gau" --runner "$runner" 2>/dev/null &
  client=$!
  two_children() { [[ $(children | wc -l) -ge 2 ]]; }
  eventually two_children || fail "the command did not take the runner lent to it"
  kill -9 "$client"
  wait "$client" 2>/dev/null || true
  gone "$ahead" || fail "the runner lent to a killed command outlived it"

  "$panelsim" runner --stop --runner "$runner" >/dev/null

  export XDG_RUNTIME_DIR=$tmp/open
  mkdir -p -m 755 "$XDG_RUNTIME_DIR/panelsim"
  chmod 755 "$XDG_RUNTIME_DIR/panelsim"
  status=0
  refused=$("$panelsim" runner --serve --runner "$runner" 2>&1) || status=$?
  [[ $status -eq 1 && $refused == "panelsim runner: cannot serve $runner: $XDG_RUNTIME_DIR/panelsim is open to other users" ]] ||
    fail "a folder open to others: exit $status, $refused"
  server=""
  echo "served runner: taken, ended with a killed command, stopped, idle, rebuilt, refused in an open folder"
  exit 0
fi

shift
runner=$1 plan=$2 twin_trace=$3
shift 3
serve --runner "$runner" --idle 120
eventually a_child || fail "no runner started ahead"
ahead=$(children)
"$panelsim" run "$plan" -o "$tmp/trace.csv" "$@" --runner "$runner"
cmp "$tmp/trace.csv" "$twin_trace" || fail "the trace through the served runner is not the twin's"
gone "$ahead" || fail "the runner started ahead was not the one taken (still there)"
next=$(children | grep -vx "$ahead" || true)  # the one taken may not be reaped yet
[[ -n $next ]] || fail "no next runner started ahead"
"$panelsim" runner --stop --runner "$runner" >/dev/null
gone "$server" || fail "the server outlived --stop"
gone "$next" || fail "the next runner outlived --stop"
server=""
echo "served runner: the plan's trace is the twin's, through the runner started ahead"

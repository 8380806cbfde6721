# Sourced by the scripts that show windows under Wine and Xvfb. start_display LOG [WxH] starts
# Xvfb on a display number nobody holds, exports DISPLAY, leaves the server's process id in
# xvfb_pid and returns once the display answers; stop_display ends that server, and only that one.
# Xvfb picks the number itself (-displayfd): a number looked for here first could be taken by a
# test starting at the same moment, which then drew on the other's display.
xvfb_pid=""
start_display() {
  local log=$1 size=${2:-1024x768} ready
  ready=$(mktemp -u "${TMPDIR:-/tmp}/xvfb-display.XXXXXX")
  mkfifo -m 600 "$ready" || { echo "cannot make $ready" >&2; return 1; }
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -dpi 96 3>"$ready" >"$log" 2>&1 &
  xvfb_pid=$!
  display=""
  # Written once the server takes connections; the end of the file if it fails first.
  read -r -t 120 display <"$ready" || true
  rm -f "$ready"
  if [[ -z $display ]]; then
    echo "Xvfb did not start" >&2
    cat "$log" >&2
    stop_display
    return 1
  fi
  export DISPLAY=:$display
  xdpyinfo >/dev/null 2>&1 && return 0
  echo "Xvfb did not answer on :$display" >&2
  return 1
}

stop_display() {
  [[ -n $xvfb_pid ]] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}

# Sourced by the scripts that show windows under Wine and Xvfb. start_display LOG [WxH] starts
# Xvfb on a display number nobody holds (the lock file is X's own claim on it), exports DISPLAY,
# leaves the server's process id in xvfb_pid and returns once the display answers;
# stop_display ends that server, and only that one.
xvfb_pid=""
start_display() {
  local log=$1 size=${2:-1024x768} n
  display=""
  for n in $(seq 140 199); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=$n; break; fi
  done
  [[ -n $display ]] || { echo "no free X display" >&2; return 1; }
  Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp -dpi 96 >"$log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=:$display
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; cat "$log" >&2; return 1; }
    sleep 0.05
  done
  echo "Xvfb did not answer on :$display" >&2
  return 1
}

stop_display() {
  [[ -n $xvfb_pid ]] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}

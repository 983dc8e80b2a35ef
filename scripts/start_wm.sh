# shellcheck shell=bash
# Sourced inside a virtual X server's session (screenshot.sh, measure_startup.sh): defines
# start_wm, which starts Openbox (desktop fullscreen is the window manager's work), its output
# in "$TMP/wm.log", waits until it has taken the screen (at most ten seconds) and leaves its
# process id in WM_PID.
start_wm() {
  openbox --sm-disable > "$TMP/wm.log" 2>&1 &
  # shellcheck disable=SC2034  # read by the scripts that source this one
  WM_PID=$!
  for _ in $(seq 1 40); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.25
  done
}

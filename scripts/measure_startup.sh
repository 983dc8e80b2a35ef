#!/usr/bin/env bash
# Measures the game's start-up beside a bare window-and-context program (bench/bare_window.cpp:
# an SDL window, an OpenGL 3.3 core context, one shader and one frame), each run several
# times under one virtual X server with Mesa's software OpenGL, and prints per run:
#   start-up   wall time from exec to the first presented frame (the game: its first screen,
#              the first splash picture; the program prints
#              "First frame presented" when STONEROW_REPORT_FIRST_FRAME is set);
#   CPU        process CPU time (all threads, those that ended included, the driver's too)
#              from exec to that line, read as soon as the line shows (within a few ms);
#   RSS        resident memory (VmRSS) at the idle title: the game's, SETTLE seconds (default
#              4) after it logged the title's layer (its first screens, the splash pictures
#              and the loading screen, take about ten seconds on a quiet machine, far more
#              under load), at most 120 s after that frame; the bare program's, 14 s after
#              its frame (it just idles);
#   idle CPU   process CPU time (all threads, the driver's included) over the five seconds
#              after that, as a share of one core (the game: the idle title screen);
#   faults     the process's minor page faults from exec to the first frame (read with the CPU
#              time), the pages it wrote or read for the first time.
# Then the median of each figure. The game runs as at a first start (its title under the
# new-player dialog), and then as a returning player sees it (every start after the first:
# a profile made once by typing a name into that dialog, under a window manager), in
# desktop fullscreen (1920 by 1080) and in a window ("returning-fullscreen" and
# "returning-window"; the window profile is the same player after Alt+Enter). The bare
# program runs in the window ("bare") and, under the same window manager as the returning
# player, in desktop fullscreen ("bare-fullscreen"), the baseline of the fullscreen start.
#
#   scripts/measure_startup.sh [runs]          (default 5)
#
# Environment: STONEROW_BUILD (default build/release; configured with the benchmarks on).
# STONEROW_COMPARE: other build folders (separated by spaces), already built (the game, its
# content and the bare program), measured side by side: every run of a case measures each
# build, the order turning by one build from run to run, and each line and median names its
# build ("this", or "compare1", "compare2"... in the order given). CASES: the cases to run
# (default "bare bare-fullscreen game returning-fullscreen returning-window"). Each run's
# line ends with the load average of the minute before it.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
export SETTLE=${SETTLE:-4}
BUILD=$(realpath -m "${STONEROW_BUILD:-build/release}")
COMPARE=""
for folder in ${STONEROW_COMPARE:-}; do COMPARE="$COMPARE $(realpath -m "$folder")"; done
COMPARE=${COMPARE# }
CASES=${CASES:-bare bare-fullscreen game returning-fullscreen returning-window}

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEROW_TESTS=OFF -DSTONEROW_BENCH=ON
fi
cmake --build "$BUILD" --target stonerow content bench_bare_window
for folder in $COMPARE; do
  if [ ! -x "$folder/stonerow" ]; then
    echo "STONEROW_COMPARE: no game in $folder" >&2
    exit 1
  fi
done

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
SCRIPTS=$PWD/scripts
export TMP BUILD COMPARE CASES RUNS SCRIPTS

cat > "$TMP/measure.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
minor_faults() { awk '{print $10}' "/proc/$1/stat"; }
# One run of a program: prints "startup_ms rss_kb idle_cpu_percent first_frame_cpu_ms
# first_frame_minor_faults".
measure() {
  local log="$TMP/run.log"
  : > "$log"
  mkdir -p "$TMP/data" "$TMP/run" && chmod 700 "$TMP/run"
  if [ -n "${PROFILE:-}" ]; then cp -r "$PROFILE/." "$TMP/data/"; fi
  local start=$(date +%s%N)
  XDG_DATA_HOME="$TMP/data" XDG_RUNTIME_DIR="$TMP/run" STONEROW_REPORT_FIRST_FRAME=1 \
    SDL_AUDIODRIVER=dummy "$@" > "$log" 2>&1 &
  local pid=$!
  local shown="" first=0 faults=0
  for _ in $(seq 1 3000); do
    if grep -q "First frame presented" "$log"; then
      shown=$(date +%s%N); first=$(cpu_ticks "$pid"); faults=$(minor_faults "$pid"); break
    fi
    sleep 0.002
  done
  if [ -z "$shown" ]; then end_run "$pid"; echo "no frame"; return; fi
  if [ -n "${TITLE_LINE:-}" ]; then
    # The title's layer is shown, and its fade in is over SETTLE seconds later.
    for _ in $(seq 1 1200); do grep -q "$TITLE_LINE" "$log" && break; sleep 0.1; done
    sleep "$SETTLE"
  else
    sleep 14
  fi
  local rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  local a=$(cpu_ticks "$pid")
  sleep 5
  local b=$(cpu_ticks "$pid")
  end_run "$pid"
  rm -rf "$TMP/data" "$TMP/run"
  echo "$(( (shown - start) / 1000000 )) $rss $(( (b - a) * 100 / 5 / ticks )) $(( first * 1000 / ticks )) $faults"
}
# Ends a game run: SIGTERM (the game saves and ends), SIGKILL after five seconds for a build
# that asks the player to confirm instead.
end_run() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" || true
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# The returning player's profiles: the game started once under a window manager, a name
# typed into the new-player dialog (the new player plays in fullscreen), the profiles saved
# by SIGTERM; the window one after Alt+Enter.
make_profile() {
  local out="$1" window="$2"
  rm -rf "$TMP/data" "$TMP/run"; mkdir -p "$TMP/data" "$TMP/run" && chmod 700 "$TMP/run"
  # exec: the signal below reaches the game itself (it saves the profile and ends), not a
  # subshell that would leave the game running through every measurement after it.
  (cd "$BUILD/game" && XDG_DATA_HOME="$TMP/data" XDG_RUNTIME_DIR="$TMP/run" SDL_AUDIODRIVER=dummy \
    exec "$BUILD/stonerow" > "$TMP/profile.log" 2>&1) &
  local pid=$!
  # The dialog takes keys once its layer is shown (far more than ten seconds under load).
  for _ in $(seq 1 1200); do grep -q "Layer pushed newuser_layer" "$TMP/profile.log" && break; sleep 0.1; done
  sleep 2
  local win
  win=$(xdotool search --name '^Stonerow$' | head -n 1)
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
  xdotool type --window "$win" --delay 300 Ada
  xdotool key --window "$win" Return
  for _ in $(seq 1 600); do grep -q "newuser_group->main_menu_group" "$TMP/profile.log" && break; sleep 0.1; done
  sleep 4
  if [ "$window" = 1 ]; then
    xdotool key --window "$win" alt+Return
    sleep 3
  fi
  kill "$pid"; wait "$pid" || true
  mkdir -p "$out"; cp -r "$TMP/data/." "$out/"
  rm -rf "$TMP/data" "$TMP/run"
}
source "$SCRIPTS/start_wm.sh"
start_wm
make_profile "$TMP/profile-fullscreen" 0
make_profile "$TMP/profile-window" 1
kill "$WM_PID"; wait "$WM_PID" 2>/dev/null || true
# One run of case $1 on the build in folder $2.
measure_case() {
  local name="$1" b="$2"
  if [ "$name" = game ]; then
    (cd "$b/game" && TITLE_LINE="Layer pushed mainmenu_layer" measure "$b/stonerow")
  elif [ "$name" != bare ] && [ "$name" != bare-fullscreen ]; then
    start_wm
    (cd "$b/game" && TITLE_LINE="Layer pushed mainmenu_layer" \
       PROFILE="$TMP/profile-${name#returning-}" measure "$b/stonerow")
    kill "$WM_PID"; wait "$WM_PID" 2>/dev/null || true
  elif [ "$name" = bare-fullscreen ]; then
    start_wm
    measure "$b/bench_bare_window" fullscreen
    kill "$WM_PID"; wait "$WM_PID" 2>/dev/null || true
  else
    measure "$b/bench_bare_window"
  fi
}
builds="this"
i=0
for folder in $COMPARE; do
  i=$((i + 1)); builds="$builds compare$i"
  echo "compare$i: $folder"
done
folder() {
  if [ "$1" = this ]; then echo "$BUILD"; else echo "$COMPARE" | cut -d' ' -f"${1#compare}"; fi
}
for name in $CASES; do
  for which in $builds; do : > "$TMP/$name-$which.txt"; done
  for run in $(seq 1 "$RUNS"); do
    # The order turns by one build a run, so that none always meets the same moment.
    order=$builds
    for _ in $(seq 2 "$run"); do
      case $order in *" "*) order="${order#* } ${order%% *}" ;; esac
    done
    for which in $order; do
      load=$(cut -d' ' -f1 /proc/loadavg)
      r=$(measure_case "$name" "$(folder "$which")")
      echo "$name ($which) run $run: start-up ms, RSS kB, idle CPU %, CPU to the first frame ms, faults: $r (load $load)"
      echo "$r" >> "$TMP/$name-$which.txt"
    done
  done
done
for name in $CASES; do
  for which in $builds; do
    f="$TMP/$name-$which.txt"
    echo "$name ($which) median: start-up $(cut -d' ' -f1 "$f" | median) ms," \
         "RSS $(cut -d' ' -f2 "$f" | median) kB," \
         "idle CPU $(cut -d' ' -f3 "$f" | median) % of one core," \
         "CPU to the first frame $(cut -d' ' -f4 "$f" | median) ms," \
         "faults to the first frame $(cut -d' ' -f5 "$f" | median)"
  done
done
INNER
chmod +x "$TMP/measure.sh"
xvfb-run -a -s "-screen 0 1920x1080x24" "$TMP/measure.sh"

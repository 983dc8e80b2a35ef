#!/usr/bin/env bash
# Measures scrolling the board: the Release game (build/release, built with its content) on a
# level under its own Xvfb at 1920 by 1080 with Openbox, in desktop fullscreen (Alt+Enter),
# the level's intro skipped by a click, then SECONDS of scrolling by the arrow keys through
# XTEST (three presses of Left a quarter of a second apart, 1.2 s of glide, three of Right,
# and so on). Prints, per run, the process's CPU over those seconds (all threads, as a share
# of one core), its main thread's alone, the frames shown per second, the slowest tenth of
# the frames' intervals and the load average. Frames are counted by a
# small LD_PRELOAD library built on the spot: it wraps SDL_GL_SwapWindow and the
# glXCopySubBufferMESA the game asks SDL for (a copy that begins within 2 ms of the end of the
# one before belongs to the same frame; a frame that changes nothing is not shown and not
# counted).
#
#   scripts/measure_scroll.sh [seconds] [level...]       default: 12 s, levels 2 and 6
#
# Environment: STONEROW_BUILD (default build/release), STONEROW_OTHER (a second "stonerow"
# binary, run on the same staged game folder after each run of the first: side by side),
# STONEROW_PERF (a folder: each run's measured seconds are recorded there by "perf record -g"
# as perf.<level>.<n>.data, n counting the runs: 1 the first binary, 2 the other, ...),
# STONEROW_SHOTS (a folder: each run's screen is saved there as shot.<level>.<n>.start.png
# before the scrolling and shot.<level>.<n>.end.png 3 s after it, with "import").
# Needs Xvfb, Openbox, xdotool and a C compiler.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_RUN=${1:-12}
[ "$#" -gt 0 ] && shift
LEVELS=("$@")
[ "${#LEVELS[@]}" -eq 0 ] && LEVELS=(2 6)
BUILD=$(realpath -m "${STONEROW_BUILD:-build/release}")
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEROW_TESTS=OFF
fi
cmake --build "$BUILD" --target stonerow content gamedata voices
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
cat > "$TMP/framecount.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
typedef void (*CopyFn)(void*, unsigned long, int, int, int, int);
static CopyFn realCopy;
static FILE* out;
static double lastEnd = -1e9;
static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
/* A call that begins within 2 ms of the end of the one before belongs to the same frame: a
   frame's first copy waits for the frame's drawing to finish, which may take longer. */
static void mark(double now) {
    if (!out) out = fopen(getenv("FRAMECOUNT_OUT"), "w");
    if (now - lastEnd > 2.0 && out) { fprintf(out, "%.3f\n", now); fflush(out); }
}
static void copyWrap(void* d, unsigned long w, int x, int y, int ww, int hh) {
    mark(now_ms());
    realCopy(d, w, x, y, ww, hh);
    lastEnd = now_ms();
}
void* SDL_GL_GetProcAddress(const char* name) {
    void* (*real)(const char*) = (void* (*)(const char*))dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress");
    void* f = real(name);
    if (f && strcmp(name, "glXCopySubBufferMESA") == 0) { realCopy = (CopyFn)f; return (void*)copyWrap; }
    return f;
}
void SDL_GL_SwapWindow(void* w) {
    void (*real)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    mark(now_ms());
    real(w);
    lastEnd = now_ms();
}
C
cc -O2 -shared -fPIC -o "$TMP/framecount.so" "$TMP/framecount.c" -ldl

# One run: binary, level. Prints "cpu N% fps F load L".
run() {
  local bin=$1 level=$2 run=$TMP/run.$RANDOM display=""
  mkdir -p "$run/home" "$run/data" "$run/xdg" && chmod 700 "$run/xdg"
  for n in $(seq 150 250); do [ -e /tmp/.X$n-lock ] || { display=$n; break; }; done
  Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  sleep 1
  DISPLAY=":$display" openbox --sm-disable >/dev/null 2>&1 &
  local wm=$!
  sleep 1
  (cd "$BUILD/game" && HOME="$run/home" XDG_DATA_HOME="$run/data" XDG_RUNTIME_DIR="$run/xdg" SDL_AUDIODRIVER=dummy DISPLAY=":$display" \
     FRAMECOUNT_OUT="$run/frames.txt" LD_PRELOAD="$TMP/framecount.so" exec "$bin" "level=$level" >"$run/game.log" 2>&1) &
  local game=$! win=""
  export DISPLAY=":$display"
  for _ in $(seq 1 60); do win=$(xdotool search --name '^Stonerow$' 2>/dev/null | head -n 1 || true); [ -n "$win" ] && break; sleep 0.5; done
  sleep 3
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
  xdotool key --window "$win" alt+Return
  sleep 10
  xdotool mousemove 1700 900 click 1
  sleep 1.5
  xdotool mousemove 1900 1060
  sleep 3
  local keys=(Left Right) k=0
  local c0 t0 m0 main0 perf=""
  RUNS=$((RUNS + 1))
  if [ -n "${STONEROW_SHOTS:-}" ]; then
    mkdir -p "$STONEROW_SHOTS"
    import -window root "$STONEROW_SHOTS/shot.$level.$RUNS.start.png"
  fi
  c0=$(awk '{print $14 + $15}' "/proc/$game/stat")
  main0=$(awk '{print $14 + $15}' "/proc/$game/task/$game/stat")
  if [ -n "${STONEROW_PERF:-}" ]; then
    mkdir -p "$STONEROW_PERF"
    perf record -q -g -p "$game" -o "$STONEROW_PERF/perf.$level.$RUNS.data" -- sleep "$SECONDS_RUN" >/dev/null 2>&1 &
    perf=$!
  fi
  t0=$(date +%s.%N)
  m0=$(awk '{print $1 * 1000}' /proc/uptime)
  # xdotool without --window: XTEST, which SDL takes (it ignores XSendEvent).
  while (( $(echo "$(date +%s.%N) < $t0 + $SECONDS_RUN" | bc) )); do
    for _ in 1 2 3; do xdotool key "${keys[$((k % 2))]}"; sleep 0.25; done
    k=$((k + 1))
    sleep 1.2
  done
  local c1 t1 main1
  c1=$(awk '{print $14 + $15}' "/proc/$game/stat")
  main1=$(awk '{print $14 + $15}' "/proc/$game/task/$game/stat")
  t1=$(date +%s.%N)
  [ -n "$perf" ] && wait "$perf" 2>/dev/null || true
  python3 - "$run/frames.txt" "$c0" "$c1" "$t0" "$t1" "$(getconf CLK_TCK)" "$main0" "$main1" <<'PY'
import sys, time
path, c0, c1, t0, t1, hz = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6])
main0, main1 = int(sys.argv[7]), int(sys.argv[8])
frames = [float(l) for l in open(path) if l.strip()]
# The frame times are CLOCK_MONOTONIC: the measured seconds end (time.time() - t1) ago.
end = time.clock_gettime(time.CLOCK_MONOTONIC) * 1000 - (time.time() - t1) * 1000
begin = end - (t1 - t0) * 1000
inside = [f for f in frames if begin <= f <= end]
shown = len(inside)
gaps = sorted(b - a for a, b in zip(inside, inside[1:]))
slow = gaps[int(len(gaps) * 0.9)] if gaps else 0.0
print(f"cpu {100 * (c1 - c0) / hz / (t1 - t0):.0f}% main {100 * (main1 - main0) / hz / (t1 - t0):.0f}%"
      f" fps {shown / (t1 - t0):.1f} p90 {slow:.1f} ms", end="")
PY
  echo " load $(cut -d' ' -f1-3 /proc/loadavg)"
  if [ -n "${STONEROW_SHOTS:-}" ]; then
    sleep 3
    import -window root "$STONEROW_SHOTS/shot.$level.$RUNS.end.png"
  fi
  kill "$game" 2>/dev/null || true
  sleep 0.5
  kill -9 "$game" 2>/dev/null || true
  kill "$wm" "$xvfb" 2>/dev/null || true
  wait "$game" "$wm" "$xvfb" 2>/dev/null || true
}

RUNS=0
for level in "${LEVELS[@]}"; do
  echo -n "level $level, $BUILD/stonerow: "
  run "$BUILD/stonerow" "$level"
  if [ -n "${STONEROW_OTHER:-}" ]; then
    echo -n "level $level, $STONEROW_OTHER: "
    run "$(realpath "$STONEROW_OTHER")" "$level"
  fi
done

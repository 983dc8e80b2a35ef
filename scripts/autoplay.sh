#!/usr/bin/env bash
# Builds the game and its tests as Release (build/release) and lets the auto-player play the
# whole game from a new player to the credits, in a window at the pace of a real clock, so
# that a person can watch. The run is repeatable from its seed (default 1).
#
#   scripts/autoplay.sh [seed]            the window on $DISPLAY (a virtual X server without one)
#   STONEROW_AUTOPLAY_FAST=1 scripts/autoplay.sh [seed]
#                                         as fast as the machine goes (the figures of docs/autoplay.md)
#   STONEROW_AUTOPLAY_FAST=1 STONEROW_AUTOPLAY_EVERY_FRAME=1 scripts/autoplay.sh [seed]
#                                         every frame drawn, in passes of 16 ms, as a player sees
#                                         them (the suite draws one every five seconds): the frame
#                                         times of docs/performance.md, and long_frames.txt
#   STONEROW_AUTOPLAY_FILTER='Level/*' ...  the seven level tests instead of the road
#   STONEROW_AUTOPLAY_BUILD=<dir> ...       plays another Release build's tests_autoplay as it
#                                         stands (nothing is built or written there), the figures
#                                         in STONEROW_AUTOPLAY_OUT (default <this tree>/build/autoplay-other):
#                                         the "before" beside this tree's build
#
# The figures per level (swaps, power-ups, game time, frame times) are printed at the end and
# kept in build/release/autoplay/<test>/figures.txt (road_seed_<seed>, level_<n>); a failed
# run leaves its screenshot and the log's last 200 lines there too.
set -euo pipefail
cd "$(dirname "$0")/.."
SEED="${1:-1}"
BUILD=build/release
if [ -n "${STONEROW_AUTOPLAY_BUILD:-}" ]; then
  BUILD="$STONEROW_AUTOPLAY_BUILD"
  export STONEROW_AUTOPLAY_OUT="${STONEROW_AUTOPLAY_OUT:-$PWD/build/autoplay-other}"
else
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEROW_SANITIZE=OFF -DSTONEROW_AUTOPLAY_TESTS=ON >/dev/null
  cmake --build "$BUILD" --target tests_autoplay content gamedata voices -j "${JOBS:-3}"
fi

export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# The level tests keep their own seeds (1001 .. 1007) unless one is given.
if [ $# -ge 1 ] || [ -z "${STONEROW_AUTOPLAY_FILTER:-}" ]; then export STONEROW_AUTOPLAY_SEED="$SEED"; fi
export STONEROW_AUTOPLAY_OUT="${STONEROW_AUTOPLAY_OUT:-$PWD/$BUILD/autoplay}"
if [ -z "${STONEROW_AUTOPLAY_FAST:-}" ]; then export STONEROW_AUTOPLAY_REALTIME=1; fi
RUN=("$BUILD/tests_autoplay" --gtest_filter="${STONEROW_AUTOPLAY_FILTER:-AutoPlayRoad.*FirstSeed*}")
status=0
if [ -n "${DISPLAY:-}" ]; then
  "${RUN[@]}" || status=$?
else
  xvfb-run -a -s "-screen 0 1920x1080x24" "${RUN[@]}" || status=$?
fi
echo "figures (level swaps power-ups game-seconds frames frame-ms-median p95 p99 worst over-33ms build-ms):"
if [ -n "${STONEROW_AUTOPLAY_FILTER:-}" ]; then
  cat "$STONEROW_AUTOPLAY_OUT"/level_*/figures.txt 2>/dev/null | grep -v '^#' || echo "(none)"
else
  cat "$STONEROW_AUTOPLAY_OUT/road_seed_$SEED/figures.txt" 2>/dev/null || echo "(none)"
fi
exit "$status"
